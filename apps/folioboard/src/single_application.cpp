#include "apps/folioboard/src/single_application.h"

#include "apps/boardshell/app_exit.h"
#include "apps/boardshell/hand_over_server.h"
#include "apps/boardshell/single_instance.h"
#include "apps/folioboard/src/folio_board.h"
#include "platform/named_lock.h"
#include "platform/paths.h"
#include "platform/qt/display_info.h"
#include "platform/x11/window_ops.h"

namespace {
// Held for the life of the first instance; the kernel drops it when the process dies.
std::unique_ptr<platform::NamedLock> g_instanceLock;

std::string handOverText(int argc, char** argv) { return argc >= 2 ? std::string(argv[argc - 1]) : std::string(); }
}  // namespace

bool SingleApplication::handOverToRunningInstance(int argc, char** argv) {
    if (!g_instanceLock)
        g_instanceLock = std::make_unique<platform::NamedLock>(std::string(kOrganisation) + kApplication);
    if (!g_instanceLock->already_exists())
        return false;
    // The first instance may still be starting; this one ends either way.
    handOver(handOverText(argc, argv));
    platform::say_already_running("folioboard", *g_instanceLock);
    return true;
}

SingleApplication::SingleApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setOrganizationName(QString::fromLatin1(kOrganisation));
    setApplicationName(QString::fromLatin1(kApplication));
    setQuitOnLastWindowClosed(false);
    if (handOverToRunningInstance(argc, argv)) {
        isRunning_ = true;
        return;
    }
    startLocalServer();
}

// The login lives as long as the application: a later one starts logged out.
SingleApplication::~SingleApplication() {
    std::lock_guard<std::mutex> lock(loginMutex());
    loginState() = LoginState();
}

void SingleApplication::registerMetaTypes() {
    qRegisterMetaType<FolioEnum::MsgSource>("FolioEnum::MsgSource");
    qRegisterMetaType<FolioEnum::EnumAction>("FolioEnum::EnumAction");
    qRegisterMetaType<FolioEnum::TopicAction>("FolioEnum::TopicAction");
    qRegisterMetaType<Json::Value>("Json::Value");
}

QString SingleApplication::serverPath() {
    return QString::fromStdString(platform::runtime_dir()) + "/" + kOrganisation + kApplication;
}

bool SingleApplication::handOver(const std::string& text) {
    return sendToLocalServer(serverPath().toStdString(), text);
}

void SingleApplication::startLocalServer() {
    auto* server = new HandOverServer(this);
    // What a later start passes is not used: the running board comes to the front.
    connect(server, &HandOverServer::handedOver, this, [this] { bringToFront(); });
    server->listen(serverPath());
}

void SingleApplication::bringToFront() {
    FolioBoard* window = mainWindow_;
    if (!window)
        return;
    window->showWindow();
    if (!platform::bring_window_to_front(window->winId())) {
        window->raise();
        window->activateWindow();
    }
}

void SingleApplication::quitOnScreenResize(platform::DisplayInfo* display, const QRect& screen) {
    connect(display, &platform::DisplayInfo::changed, this, [display, screen] {
        if (display->geometry().size() != screen.size())
            requestAppExit(0);
    });
}

void SingleApplication::setMainWindow(FolioBoard* window) {
    if (!window)
        return;
    bool loggedIn;
    {
        // From here on words reach the window; earlier ones wait in earlyWords_.
        std::lock_guard<std::mutex> lock(loginMutex());
        mainWindow_ = window;
        loggedIn = loginState().loggedIn;
    }
    connect(window, &FolioBoard::windowVisibleChange, this, &SingleApplication::onWindowVisibleChange);
    connect(this, &SingleApplication::toolSignals, window, &FolioBoard::onToolSignals);
    if (loggedIn)
        emit toolSignals(FolioEnum::SourceBus, FolioEnum::ActionLoginDone, Json::Value());
    std::vector<std::pair<std::string, Json::Value>> early;
    {
        std::lock_guard<std::mutex> lock(loginMutex());
        early.swap(earlyWords_);
    }
    for (auto& word : early)
        onMessage(word.first, word.second);
}

void SingleApplication::recordLogin(const std::string& userId) {
    std::lock_guard<std::mutex> lock(loginMutex());
    loginState().userId = userId;
    loginState().loggedIn = true;
}

void SingleApplication::recordLogout() {
    std::lock_guard<std::mutex> lock(loginMutex());
    loginState() = LoginState();
}
