#include "apps/folioboard/src/toolbar/bar_styles.h"

#include "apps/boardshell/style_values.h"
#include "apps/folioboard/src/theme.h"

namespace {

QString panelBackground() { return GTopic::read(&GTopic::Topic::panelBackground); }

// The transparent and white button sheets of the bars.
const char* const kTransparentButton =
    "background-color:transparent ;max-width:%1px;min-width:%1px;max-height:%1px;";
const char* const kWhiteButton = "background-color:#ffffff ;max-width:%1px;min-width:%1px;max-height:%1px;";

}  // namespace

int DensityStyle::scaled(float k) const { return scaledInt(scale(), k); }

QSize DensityStyle::scaled(QSizeF k) const {
    return QSize(scaled(static_cast<float>(k.width())), scaled(static_cast<float>(k.height())));
}

int DensityStyle::floored(float k) const { return scaledFloor(scale(), k); }

QString DensityStyle::decimal(float k) const { return scaledDecimal(scale(), k); }

// ---------------------------------------------------------------------------

namespace FolioBoardStyle {

QString Style::barSheet() const {
    return fillSheet(QStringLiteral("QToolBar{border:none;%1;border-top-right-radius:%2px;\t\t"
                                    "border-top-left-radius:%2px;}"),
                     {panelBackground(), decimal(v_.radius)});
}

QString Style::buttonSheet() const { return fillSheet(QString::fromLatin1(kTransparentButton), {decimal(v_.button)}); }

QSize Style::barSize() const { return scaled(v_.bar); }

QPoint Style::rightBarOffset() const {
    return QPoint(scaled(static_cast<float>(v_.offset.x())), scaled(static_cast<float>(v_.offset.y())));
}

QSize Style::iconSize() const { return scaled(v_.icon); }
int Style::captionPixelSize() const { return scaled(v_.caption); }
int Style::iconTop() const { return scaled(v_.iconTop); }
int Style::iconTextGap() const { return scaled(v_.iconTextGap); }

Lower::Lower() : Style({6, 48, {48, 48}, {152, 152}, {20, 20}, 9, 9, 2}) {}
Middle::Middle() : Style({7, 56, {56, 56}, {177, 56}, {21, 21}, 10, 10, 3}) {}
Normal::Normal() : Style({10, 78, {78, 78}, {253, 78}, {30, 30}, 14, 14, 5}) {}

Style* instance() {
    static Style* style = densityInstance<Style, Lower, Middle, Normal>();
    return style;
}

}  // namespace FolioBoardStyle

// ---------------------------------------------------------------------------

namespace LeftToolBarStyle {

QString Style::barSheet() const {
    return fillSheet(QStringLiteral("QToolBar{border:none;%1;border-top-right-radius:10px;margin:0px;}"),
                     {panelBackground()});
}

QString Style::buttonSheet() const { return fillSheet(QString::fromLatin1(kTransparentButton), {decimal(v_.button)}); }

QSize Style::iconSize() const { return scaled(v_.icon); }
int Style::captionBase() const { return scaled(v_.caption); }
int Style::iconTop() const { return scaled(v_.iconTop); }
int Style::iconTextGap() const { return scaled(v_.iconTextGap); }
QSize Style::barSize() const { return scaled(v_.bar); }

Lower::Lower() : Style({48, {20, 20}, 9, 9, 2, {102, 48}}) {}
Middle::Middle() : Style({56, {22, 22}, 10, 10, 3, {120, 56}}) {}
Normal::Normal() : Style({78, {30, 30}, 14, 14, 5, {170, 78}}) {}

Style* instance() {
    static Style* style = densityInstance<Style, Lower, Middle, Normal>();
    return style;
}

}  // namespace LeftToolBarStyle

// ---------------------------------------------------------------------------

namespace RightToolBarStyle {

QString Style::barSheet() const {
    return fillSheet(QStringLiteral("QToolBar{border:none;%1;border-top-left-radius:10px;margin:0px;spacing:0px}"),
                     {panelBackground()});
}

QString Style::buttonSheet() const {
    return fillSheet(QString::fromLatin1(v_.whiteButtons ? kWhiteButton : kTransparentButton), {decimal(v_.button)});
}

QSize Style::iconSize() const { return scaled(v_.icon); }
int Style::captionBase() const { return scaled(v_.caption); }
int Style::iconTop() const { return scaled(v_.iconTop); }
QSize Style::barSize() const { return scaled(v_.bar); }
int Style::counterPixelSize() const { return scaled(v_.counter); }

QString Style::pageListSheet() const {
    return fillSheet(QStringLiteral("ThumbnailList{background:rgba(247,248,252,1);\t\t\t\t\t\t\t\t"
                                    "border:%1px solid rgba(219, 220, 224, 1);\t\t\t\t\t\t\t\t"
                                    "opacity:0.95;\t\t\t\t\t\t\t\t"
                                    "border-top-left-radius:%2px ;\t\t\t\t\t\t\t\t"
                                    "border-bottom-left-radius:%2px ;\t\t\t\t\t\t\t\t"
                                    "}ThumbnailList::Item{padding-top:%3px; padding-bottom:%4px;"
                                    "background:transparent;  }"),
                     {decimal(v_.listBorder), decimal(v_.listRadius), decimal(v_.rowPaddingTop),
                      decimal(v_.rowPaddingBottom)});
}

QSize Style::pageListSize() const { return scaled(v_.list); }
int Style::pageListMargin() const { return scaled(v_.listMargin); }
int Style::pageRowExtraHeight() const { return scaled(v_.rowExtra); }

Lower::Lower()
    : Style({true, 48, {20, 20}, 9, 1, {144, 48}, 13, 0.6f, 5, 12, 2, {144, 530}, 64, 14}) {}
Middle::Middle()
    : Style({true, 56, {22, 22}, 10, 1, {168, 56}, 15, 0.7f, 5.6f, 14, 3, {168, 618}, 75, 17}) {}
Normal::Normal()
    : Style({false, 78, {30, 30}, 14, 2, {240, 78}, 22, 1, 8, 20, 4, {240, 883}, 107, 24}) {}

Style* instance() {
    static Style* style = densityInstance<Style, Lower, Middle, Normal>();
    return style;
}

}  // namespace RightToolBarStyle

// ---------------------------------------------------------------------------

namespace ThumbnailItemStyle {

QString Style::frameSheet() const {
    return fillSheet(QStringLiteral("ThumbnailItme{            max-width:%1px; min-width:%1px;            "
                                    "max-height:%2px;min-height:%2px;            background:transparent;}"),
                     {decimal(static_cast<float>(v_.item.width())), decimal(static_cast<float>(v_.item.height()))});
}

QSize Style::itemSize() const { return scaled(v_.item); }

QString Style::indexLabelSheet() const {
    return fillSheet(QStringLiteral("QLabel{max-width:%1px;min-width:%1px;                "
                                    "max-height:%2px; min-height:%2px;                "
                                    "font-size:%3px;                "
                                    "font-family:Microsoft YaHei;                "
                                    "font-weight:400;                "
                                    "background:transparent;                "
                                    "color:rgba(133,139,149,1);}"),
                     {decimal(v_.indexWidth), decimal(static_cast<float>(v_.item.height())),
                      QString::number(scaled(v_.indexFont))});
}

QString Style::pictureSheet() const {
    const QString width = QString::number(floored(static_cast<float>(v_.picture.width())));
    const QString height = QString::number(floored(static_cast<float>(v_.picture.height())));
    if (v_.fixedBorder) {
        return fillSheet(QStringLiteral("QLabel#pixmap{max-width:%1px;min-width:%1px;                "
                                        "max-height:%2px;min-height:%2px;                "
                                        "background:rgba(255,255,255,1);                "
                                        "border:1px solid rgba(136, 142, 152, 0.25)};"),
                         {width, height});
    }
    return fillSheet(QStringLiteral("QLabel#pixmap{max-width:%1px;min-width:%1px;                "
                                    "max-height:%2px;min-height:%2px;                "
                                    "background:rgba(255,255,255,1);                "
                                    "border:%3px solid rgba(136, 142, 152, 0.25)};"),
                     {width, height, QString::number(floored(v_.border))});
}

QString Style::pictureSelectedSheet() const {
    const QStringList fills{QString::number(floored(static_cast<float>(v_.picture.width()))),
                            QString::number(floored(static_cast<float>(v_.picture.height()))),
                            QString::number(floored(v_.selectedBorder))};
    if (v_.fixedBorder) {
        return fillSheet(QStringLiteral("QLabel#pixmap{max-width:%1px;min-width:%1px;                "
                                        "max-height:%2px;min-height:%2px;                "
                                        "background:rgba(255,255,255,1);                "
                                        "border:%3px solid rgba(72, 152, 254, 1);}"),
                         fills);
    }
    return fillSheet(QStringLiteral("QLabel#pixmap{max-width:%1px;min-width:%1px;\t\t\t  "
                                    "max-height:%2px;min-height:%2px;\t\t\t  "
                                    "background:rgba(255,255,255,1);\t\t\t  "
                                    "border:%3px solid rgba(72, 152, 254, 1);}"),
                     fills);
}

QSize Style::pictureSize() const { return scaled(v_.picture); }
int Style::closeMargin() const { return scaled(v_.closeMargin); }

QString Style::checkSheet() const {
    return fillSheet(QStringLiteral("QLabel{max-width:%1px;min-width:%1px;                "
                                    "max-height:%1px; min-height:%1px;}"),
                     {decimal(v_.check)});
}

QSize Style::checkIconSize() const { return scaled(QSizeF(v_.check, v_.check)); }

QString Style::closeButtonSheet() const {
    return fillSheet(QStringLiteral("QPushButton{max-width:%1px;min-width:%1px;                "
                                    "max-height:%1px; min-height:%1px;border:none;                "
                                    "background:transparent;}"),
                     {decimal(v_.close)});
}

QSize Style::closeIconSize() const { return scaled(QSizeF(v_.close, v_.close)); }

Lower::Lower() : Style({true, {138, 72}, 20, 10, {114, 68}, 1, 1, 1, 22, 18}) {}
Middle::Middle() : Style({false, {165, 86.4}, 20, 11.5f, {138, 82}, 2.1f, 2, 2.1f, 26.6f, 21.6f}) {}
Normal::Normal() : Style({false, {230, 120}, 33, 16, {191, 114}, 3, 3, 3, 37, 30}) {}

Style* instance() {
    static Style* style = densityInstance<Style, Lower, Middle, Normal>();
    return style;
}

}  // namespace ThumbnailItemStyle
