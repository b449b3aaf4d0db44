#include "apps/boardshell/recolour_svg.h"

#include <QDomDocument>

void recolourSvg(QDomElement element, const QString& tag, const QString& attribute, const QString& value) {
    if (element.tagName() == tag)
        element.setAttribute(attribute, value);
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement())
            recolourSvg(child.toElement(), tag, attribute, value);
    }
}

void recolourSvg(QDomElement element, const QString& tag, const QString& id, const QString& attribute,
                 const QString& value) {
    if (element.tagName() == tag && element.attribute(QStringLiteral("id")) == id)
        element.setAttribute(attribute, value);
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement())
            recolourSvg(child.toElement(), tag, id, attribute, value);
    }
}

QByteArray recolourSvgData(const QByteArray& svg, const QColor& colour) {
    if (!colour.isValid())
        return svg;
    QDomDocument doc;
    if (!doc.setContent(svg))
        return svg;
    recolourSvg(doc.documentElement(), QStringLiteral("path"), QStringLiteral("fill"), colour.name());
    return doc.toByteArray();
}
