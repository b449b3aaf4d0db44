#pragma once
// An SVG icon of the bottom bar's widgets, drawn in the colours in force at each
// paint. The file is parsed once; the recoloured renderer is kept until the
// colours change, so a repaint in the same colours parses nothing.
#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QDomDocument>
#include <QRectF>
#include <QString>

class QPainter;
class QSvgRenderer;

class SvgIcon {
 public:
    // Reads the file; one that does not open or parse gives an icon that draws nothing.
    explicit SvgIcon(const QString& path = QString());
    ~SvgIcon();
    SvgIcon(SvgIcon&&) noexcept;
    SvgIcon& operator=(SvgIcon&&) noexcept;

    void load(const QString& path);
    bool isNull() const { return doc_.isNull(); }

    // Every path filled with `colour`; an invalid colour keeps the file's own fills.
    void render(QPainter* painter, const QRectF& bounds, const QColor& colour = QColor());
    // Paths of each given id filled with its colour (invalid colours are skipped).
    using Fills = std::vector<std::pair<QString, QColor>>;
    void renderById(QPainter* painter, const QRectF& bounds, const Fills& fills);

    // Process-wide: false makes every paint parse and recolour the file again (the
    // benchmark's baseline); true (the default) keeps the recoloured renderer.
    static void setKeepParsed(bool keep);

 private:
    void renderWith(QPainter* painter, const QRectF& bounds, const QString& key, const Fills& fills);

    QByteArray bytes_;
    QDomDocument doc_;
    QString key_;
    std::unique_ptr<QSvgRenderer> renderer_;
};

// The path of one of the bars' own icons (":/FolioBoard/Resources/images/<name>").
QString toolbarImage(const char* name);

// The colour text the icons take: "#rrggbb", lower case, no alpha.
QString svgColourText(const QColor& colour);
