#include "apps/boardshell/hand_over_server.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTextStream>
#include <QTimer>

namespace {
constexpr int kHandOverWaitMs = 1000;
}

HandOverServer::HandOverServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &HandOverServer::onNewConnection);
}

bool HandOverServer::listen(const QString& path) {
    QLocalServer::removeServer(path);
    return server_->listen(path);
}

void HandOverServer::onNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { finish(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { finish(socket); });
        QTimer::singleShot(kHandOverWaitMs, socket, [this, socket] { finish(socket); });
        if (socket->bytesAvailable() > 0 || socket->state() != QLocalSocket::ConnectedState)
            finish(socket);
    }
}

void HandOverServer::finish(QLocalSocket* socket) {
    if (socket->property("handled").toBool())
        return;
    socket->setProperty("handled", true);
    QString word;
    QTextStream(socket->readAll()) >> word;
    socket->disconnect(this);
    socket->deleteLater();
    emit handedOver(word);
}
