#include "apps/overlayboard/src/single_application.h"

#include <cstdlib>
#include <memory>


#include "apps/boardshell/app_exit.h"
#include "apps/boardshell/hand_over_server.h"
#include "apps/boardshell/single_instance.h"
#include "platform/named_lock.h"
#include "platform/paths.h"
#include "platform/qt/display_info.h"

namespace {
const char kInstanceName[] = "Kestrum.vztsimpleboard";
// Held for the life of the first instance; the kernel drops it when the process dies.
std::unique_ptr<platform::NamedLock> g_instanceLock;
}  // namespace

unsigned long ownerFromArguments(int argc, char** argv) {
    if (argc < 2)
        return 0;
    const long id = std::atol(argv[1]);
    return id > 0 ? static_cast<unsigned long>(id) : 0;
}

QString SingleApplication::serverPath() {
    return QString::fromStdString(platform::runtime_dir()) + "/" + QString::fromLatin1(kInstanceName);
}

bool SingleApplication::handOverToRunningInstance(int argc, char** argv) {
    if (!g_instanceLock)
        g_instanceLock = std::make_unique<platform::NamedLock>(kInstanceName);
    if (!g_instanceLock->already_exists())
        return false;
    sendToLocalServer(serverPath().toStdString(), argc >= 2 ? std::string(argv[1]) : std::string());
    return true;
}

SingleApplication::SingleApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setOrganizationName(QStringLiteral("Kestrum.vzt"));
    setApplicationName(QStringLiteral("simpleboard"));
    setQuitOnLastWindowClosed(false);
    if (handOverToRunningInstance(argc, argv)) {
        running_ = true;
        return;
    }
    startLocalServer();
}

SingleApplication::~SingleApplication() { messages_.setMainWindow(nullptr); }

void SingleApplication::startLocalServer() {
    // The running board keeps its owner: what a later start passes is dropped.
    (new HandOverServer(this))->listen(serverPath());
}

void SingleApplication::forceQuit() { requestAppExit(0); }

void SingleApplication::quitOnScreenResize() {
    platform::DisplayInfo* display = platform::DisplayInfo::instance();
    const QSize size = display->geometry().size();
    connect(display, &platform::DisplayInfo::changed, this, [this, display, size] {
        if (display->geometry().size() != size)
            forceQuit();
    });
}
