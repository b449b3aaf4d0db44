#include "apps/overlayboard/src/single_application.h"

#include <cstdlib>
#include <memory>

#include <QLocalServer>
#include <QLocalSocket>
#include <QTextStream>
#include <QTimer>

#include "apps/boardshell/app_exit.h"
#include "apps/boardshell/single_instance.h"
#include "platform/named_lock.h"
#include "platform/paths.h"
#include "platform/qt/display_info.h"

namespace {
const char kInstanceName[] = "Kestrum.vztsimpleboard";
// A hand-over that has not arrived by then is dropped.
constexpr int kHandOverWaitMs = 1000;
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
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleApplication::newLocalConnection);
    // The instance lock is ours, so a socket file left by a killed instance is stale.
    QLocalServer::removeServer(serverPath());
    server_->listen(serverPath());
}

void SingleApplication::newLocalConnection() {
    QLocalSocket* socket = server_ ? server_->nextPendingConnection() : nullptr;
    if (!socket)
        return;
    // Read without blocking: the word arrives, the peer goes, or time runs out.
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { finishConnection(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { finishConnection(socket); });
    QTimer::singleShot(kHandOverWaitMs, socket, [this, socket] { finishConnection(socket); });
    if (socket->bytesAvailable() > 0 || socket->state() != QLocalSocket::ConnectedState)
        finishConnection(socket);
}

void SingleApplication::finishConnection(QLocalSocket* socket) {
    if (socket->property("handled").toBool())
        return;
    socket->setProperty("handled", true);
    QString word;
    QTextStream(socket->readAll()) >> word;  // the running board keeps its owner
    socket->disconnect(this);
    socket->deleteLater();
}

void SingleApplication::forceQuit() { requestAppExit(0); }

void SingleApplication::quitOnScreenResize(platform::DisplayInfo* display, const QRect& screen) {
    connect(display, &platform::DisplayInfo::changed, this, [this, display, screen] {
        if (display->geometry().size() != screen.size())
            forceQuit();
    });
}
