#pragma once
// The share dialog's pictures: its resources at ":/FolioBoard/Resources/images/"
// and SVG icons drawn into transparent pixmaps.
#include <QByteArray>
#include <QPixmap>
#include <QSize>
#include <QString>

// Registers the resources of the static library (once per process).
void initShareResources();

// The whole icon drawn, antialiased, over a transparent pixmap of that size.
QPixmap renderSvgIcon(const QString& path, QSize size);
QPixmap renderSvgIcon(const QByteArray& svg, QSize size);
// The icon with the fill of every path set to white ("#FFFFFF").
QPixmap renderWhiteSvgIcon(const QString& path, QSize size);

// The grey close cross of the pop-ups.
inline const char* const kShareCloseIcon = ":/FolioBoard/Resources/images/top-close.svg";
