#include "apps/folioboard/src/toolbar/svg_icon.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include "apps/boardshell/recolour_svg.h"
#include "apps/folioboard/src/toolbar/text_button.h"

namespace {
bool g_keepParsed = true;
}  // namespace

void SvgIcon::setKeepParsed(bool keep) { g_keepParsed = keep; }

SvgIcon::SvgIcon(const QString& path) {
    if (!path.isEmpty())
        load(path);
}

SvgIcon::~SvgIcon() = default;
SvgIcon::SvgIcon(SvgIcon&&) noexcept = default;
SvgIcon& SvgIcon::operator=(SvgIcon&&) noexcept = default;

void SvgIcon::load(const QString& path) {
    initToolbarResources();
    bytes_.clear();
    doc_ = QDomDocument();
    key_.clear();
    renderer_.reset();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDomDocument doc;
    const QByteArray bytes = file.readAll();
    if (doc.setContent(bytes)) {
        bytes_ = bytes;
        doc_ = doc;
    }
}

QString toolbarImage(const char* name) {
    return QStringLiteral(":/FolioBoard/Resources/images/") + QLatin1String(name);
}

QString svgColourText(const QColor& colour) { return colour.name(QColor::HexRgb); }

void SvgIcon::render(QPainter* painter, const QRectF& bounds, const QColor& colour) {
    Fills fills;
    if (colour.isValid())
        fills.emplace_back(QString(), colour);
    renderWith(painter, bounds, colour.isValid() ? svgColourText(colour) : QString(), fills);
}

void SvgIcon::renderById(QPainter* painter, const QRectF& bounds, const Fills& fills) {
    Fills valid;
    QString key = QStringLiteral("#id");
    for (const auto& fill : fills) {
        if (!fill.second.isValid())
            continue;
        valid.push_back(fill);
        key += QLatin1Char(' ') + fill.first + QLatin1Char('=') + svgColourText(fill.second);
    }
    renderWith(painter, bounds, key, valid);
}

// `fills` with an empty id recolour every path; otherwise only paths of that id.
void SvgIcon::renderWith(QPainter* painter, const QRectF& bounds, const QString& key, const Fills& fills) {
    if (doc_.isNull())
        return;
    if (!renderer_ || key != key_ || !g_keepParsed) {
        QDomDocument copy;
        if (g_keepParsed)
            copy = doc_.cloneNode(true).toDocument();
        else
            copy.setContent(bytes_);
        for (const auto& fill : fills) {
            const QString value = svgColourText(fill.second);
            if (fill.first.isEmpty())
                recolourSvg(copy.documentElement(), QStringLiteral("path"), QStringLiteral("fill"), value);
            else
                recolourSvg(copy.documentElement(), QStringLiteral("path"), fill.first, QStringLiteral("fill"), value);
        }
        renderer_ = std::make_unique<QSvgRenderer>(copy.toByteArray());
        key_ = key;
    }
    renderer_->render(painter, bounds);
}
