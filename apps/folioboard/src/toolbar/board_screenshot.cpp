#include "apps/folioboard/src/toolbar/board_screenshot.h"

#include <cstdio>
#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QWidget>

#include "services/websocket_client.h"

namespace screenshot {

namespace {

const char* const kFolder = "screenshots";

QString& endpointSetting() {
    static QString url = QStringLiteral("ws://127.0.0.1:12122/");
    return url;
}

WallClock& clockSetting() {
    static WallClock clock;
    return clock;
}

QDateTime now() {
    const WallClock& clock = clockSetting();
    return clock ? clock() : QDateTime::currentDateTime();
}

// The name for this second, with a suffix when a picture of the same second
// is there already.
QString freePath(const QDateTime& time) {
    const QString name = fileName(time);
    QString path = QStringLiteral("%1/%2").arg(QString::fromLatin1(kFolder), name);
    const QString stem = path.left(path.size() - 4);
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = QStringLiteral("%1-%2.png").arg(stem).arg(n);
    return path;
}

void notify(const QString& text) {
    std::unique_ptr<wsclient::WebSocket> client(wsclient::WebSocket::connectUrl(endpoint().toStdString()));
    if (!client)
        return;
    if (client->state() != wsclient::CLOSED) {
        client->sendText(text.toStdString());
        client->pump(0);
    }
}

}  // namespace

QString endpoint() { return endpointSetting(); }
void setEndpoint(const QString& url) { endpointSetting() = url; }
void setClock(WallClock clock) { clockSetting() = std::move(clock); }

QString fileName(const QDateTime& time) {
    const QDate d = time.date();
    const QTime t = time.time();
    return QString::asprintf("%d-%d-%d-%d-%d-%d.png", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             t.second());
}

QString take(QWidget* window, const QRect& rect, const QList<QWidget*>& hidden) {
    std::puts("截图并保存");
    std::fflush(stdout);
    const QDateTime time = now();
    QDir().mkpath(QString::fromLatin1(kFolder));
    const QString path = freePath(time);

    QList<QWidget*> wasShown;
    for (QWidget* bar : hidden) {
        if (bar && !bar->isHidden()) {
            bar->hide();
            wasShown.append(bar);
        }
    }
    const bool saved = window->grab(rect).save(path, "PNG");
    for (QWidget* bar : wasShown)
        bar->show();
    if (!saved) {
        std::puts("保存不了");
        std::fflush(stdout);
        return QString();
    }
    notify(path);
    return path;
}

}  // namespace screenshot
