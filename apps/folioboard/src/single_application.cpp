#include "apps/folioboard/src/single_application.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTextStream>
#include <QTimer>

#include "apps/boardshell/app_exit.h"
#include "apps/boardshell/single_instance.h"
#include "apps/folioboard/src/folio_board.h"
#include "platform/named_lock.h"
#include "platform/paths.h"
#include "platform/qt/display_info.h"
#include "platform/x11/window_ops.h"

namespace {
// A hand-over that has not arrived by then is given up; the board comes forward anyway.
constexpr int kHandOverWaitMs = 1000;
}  // namespace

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

SingleApplication::~SingleApplication() = default;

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
    localServer_ = new QLocalServer(this);
    localServer_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(localServer_, &QLocalServer::newConnection, this, &SingleApplication::newLocalConnection);
    // The instance lock is ours, so a socket file left behind by a killed instance is stale.
    QLocalServer::removeServer(serverPath());
    localServer_->listen(serverPath());
}

void SingleApplication::newLocalConnection() {
    QLocalSocket* socket = localServer_ ? localServer_->nextPendingConnection() : nullptr;
    if (!socket)
        return;
    // Read without blocking: the word (unused) arrives, the peer goes, or time runs out.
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
    QTextStream(socket->readAll()) >> word;  // what outside callers pass is not used
    socket->disconnect(this);
    socket->deleteLater();
    bringToFront();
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
        std::lock_guard<std::mutex> lock(loginMutex());
        mainWindow_ = window;
        loggedIn = loginState().loggedIn;
    }
    connect(window, &FolioBoard::windowVisibleChange, this, &SingleApplication::onWindowVisibleChange);
    connect(this, &SingleApplication::toolSignals, window, &FolioBoard::onToolSignals);
    if (loggedIn)
        emit toolSignals(FolioEnum::SourceBus, FolioEnum::ActionLoginDone, Json::Value());
}
