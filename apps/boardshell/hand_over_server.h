#pragma once
// The first instance's end of the boards' one-instance hand-over: a local socket
// only this user can open. Each later start's word is read without blocking the
// GUI thread and reported once it has arrived, the peer has gone or a second has
// passed.
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

class HandOverServer : public QObject {
    Q_OBJECT
 public:
    explicit HandOverServer(QObject* parent = nullptr);
    // Listens at `path`; a socket file left there is removed first (the caller
    // holds the instance lock, so whoever left it is gone).
    bool listen(const QString& path);

 signals:
    void handedOver(const QString& word);

 private:
    void onNewConnection();
    void finish(QLocalSocket* socket);

    QLocalServer* server_;
};
