#include "apps/folioboard/src/share/share_icons.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include "apps/boardshell/recolour_svg.h"

static void registerShareResources() { Q_INIT_RESOURCE(share); }

void initShareResources() {
    static const bool once = (registerShareResources(), true);
    (void)once;
}

QPixmap renderSvgIcon(const QByteArray& svg, QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return pixmap;
}

QPixmap renderSvgIcon(const QString& path, QSize size) {
    initShareResources();
    QFile file(path);
    return renderSvgIcon(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), size);
}

QPixmap renderWhiteSvgIcon(const QString& path, QSize size) {
    initShareResources();
    QFile file(path);
    const QByteArray svg = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    return renderSvgIcon(recolourSvgData(svg, QColor(255, 255, 255)), size);
}
