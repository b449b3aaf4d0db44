#pragma once
// Icon recolouring: the boards draw their SVG icons in the theme's colours by
// setting one attribute on every element of a tag before rendering.
#include <QByteArray>
#include <QColor>
#include <QDomElement>
#include <QString>

// Walks `element` and its descendant elements in document order and sets
// `attribute` to `value` on each whose tag name is `tag` (case-sensitive).
void recolourSvg(QDomElement element, const QString& tag, const QString& attribute, const QString& value);
// The same, only on elements whose "id" is `id` as well (an element without an
// id has the empty one).
void recolourSvg(QDomElement element, const QString& tag, const QString& id, const QString& attribute,
                 const QString& value);

// The icon bytes with the fill of every `path` set to `colour` ("#rrggbb"), so
// gradients and class fills give way to one flat colour. An invalid colour, or
// bytes that do not parse, give the bytes back unchanged.
QByteArray recolourSvgData(const QByteArray& svg, const QColor& colour);
