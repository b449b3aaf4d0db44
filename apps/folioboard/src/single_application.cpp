#include "apps/folioboard/src/single_application.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTextStream>
#include <QTimer>

#include "apps/folioboard/src/folio_board.h"
#include "platform/named_lock.h"
#include "platform/paths.h"
#include "platform/qt/display_info.h"
#include "platform/x11/window_ops.h"

namespace {
// A hand-over that has not arrived by then is given up; the board comes forward anyway.
constexpr int kHandOverWaitMs = 1000;
}  // namespace

SingleApplication::SingleApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setOrganizationName(QString::fromLatin1(kOrganisation));
    setApplicationName(QString::fromLatin1(kApplication));
    setQuitOnLastWindowClosed(false);

    const QString text = argc >= 2 ? QString::fromLocal8Bit(argv[argc - 1]) : QString();
    instanceLock_ = std::make_unique<platform::NamedLock>(std::string(kOrganisation) + kApplication);
    if (instanceLock_->already_exists()) {
        // The first instance may still be starting; it ends this one either way.
        isRunning_ = true;
        handOver(text, 500);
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

bool SingleApplication::handOver(const QString& text, int connectTimeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(serverPath(), QIODevice::ReadWrite);
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    socket.write(text.toUtf8());
    socket.flush();
    socket.waitForBytesWritten(30000);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return true;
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
            QCoreApplication::exit(0);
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
