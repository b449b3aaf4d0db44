#include "apps/folioboard/src/toolbar/bottom_bar_styles.h"

#include "apps/boardshell/style_values.h"
#include "apps/folioboard/src/theme.h"

namespace {
QString panelBackground() { return GTopic::read(&GTopic::Topic::panelBackground); }
QString textColour() { return GTopic::read(&GTopic::Topic::textColour); }
}  // namespace

namespace ToolBarStyle {

QString Scaled::barSheet() const {
    return fillSheet(QStringLiteral("QToolBar{border:none;%1;border-top-right-radius:%2px;\t\t"
                                    "border-top-left-radius:%2px;}"),
                     {panelBackground(), decimal(v_.radius)});
}

QString Scaled::separatorSheet() const {
    return fillSheet(QStringLiteral("max-width:%1px;max-height:%2px;background:rgba(70, 70, 70, 1);"),
                     {decimal(static_cast<float>(v_.separator.width())),
                      decimal(static_cast<float>(v_.separator.height()))});
}

QString Scaled::buttonSheet() const {
    return fillSheet(QStringLiteral("background-color:transparent ;max-width:%1px;min-width:%1px;max-height:%1px;"),
                     {decimal(v_.button)});
}

QString Scaled::penFrameSheet() const {
    return fillSheet(QStringLiteral("max-width:%1px;min-width:%1px;max-height:%2px;"),
                     {decimal(static_cast<float>(v_.penFrame.width())),
                      decimal(static_cast<float>(v_.penFrame.height()))});
}

QRect Scaled::penOrigin() const {
    return QRect(scaled(static_cast<float>(v_.penOrigin.x())), scaled(static_cast<float>(v_.penOrigin.y())), 0, 0);
}

QSize Scaled::penSize() const { return scaled(v_.pen); }

QString Scaled::revokeSheet() const {
    return fillSheet(QStringLiteral("background-color:red;max-width:%1px;min-width:%1px;max-height:%2px;"),
                     {decimal(static_cast<float>(v_.revoke.width())), decimal(static_cast<float>(v_.revoke.height()))});
}

QSize Scaled::barSize() const { return scaled(v_.bar); }
QSize Scaled::colourFrameSize() const { return scaled(v_.colourFrame); }
QSize Scaled::slideEraserSize() const { return scaled(v_.slideEraser); }
int Scaled::popupOffset() const { return scaled(v_.popupOffset); }
QSize Scaled::eraserSize() const { return scaled(v_.eraser); }

QString Scaled::widthPanelSheet() const {
    return fillSheet(QStringLiteral("border:none;%1;border-top-right-radius:%2px;\t\tborder-top-left-radius:%2px;"),
                     {panelBackground(), decimal(v_.radius)});
}

QSize Scaled::widthPanelSize() const { return scaled(v_.widthPanel); }

Lower::Lower()
    : Scaled({6, {0.6, 26.4}, 48, {69, 48}, {9, 5.4}, {27, 27}, {39, 48}, {406, 47}, {168, 161}, {137, 50}, 231,
              {49, 63}, {48, 94}}) {}

QString Lower::switchSheet() const {
    return fillSheet(QStringLiteral("max-width:%1px;min-width:%1px;max-height:%1px;"), {decimal(33)});
}

QString Lower::widthLabelSheet() const {
    return fillSheet(QStringLiteral("QLabel{font-size:%1px;background-color:transparent;color:%2}"),
                     {QString::number(scaled(12)), textColour()});
}

Middle::Middle()
    : Scaled({7.2f, {0.72, 31.68}, 56, {83, 56}, {11, 6.5}, {32.4, 32.4}, {47, 56}, {487, 56}, {202, 193},
              {165, 60.5}, 277, {57.6, 75.6}, {56.2, 112}}) {}

QString Middle::switchSheet() const { return QStringLiteral("max-width:55px;min-width:55px;max-height:55px;"); }

QString Middle::widthLabelSheet() const {
    return fillSheet(QStringLiteral("QLabel{font-size:%1px;background-color:transparent;color:%2}"),
                     {decimal(14.4f), textColour()});
}

QString Normal::barSheet() const {
    return fillSheet(QStringLiteral("QToolBar{border:none;%1;border-top-right-radius:10px;\t\t"
                                    "border-top-left-radius:10px;}"),
                     {panelBackground()});
}
QString Normal::separatorSheet() const {
    return QStringLiteral("max-width:1px;max-height:44px;background:rgba(70, 70, 70, 1);");
}
QString Normal::buttonSheet() const {
    return QStringLiteral("background-color:transparent ;max-width:78px;min-width:78px;max-height:78px;");
}
QString Normal::penFrameSheet() const { return QStringLiteral("max-width:115px;min-width:115px;max-height:78px;"); }
QRect Normal::penOrigin() const { return QRect(15, 9, 0, 0); }
QSize Normal::penSize() const { return QSize(45, 45); }
QString Normal::switchSheet() const { return QStringLiteral("max-width:55px;min-width:55px;max-height:55px;"); }
QString Normal::revokeSheet() const {
    return QStringLiteral("background-color:red;max-width:65px;min-width:65px;max-height:78px;");
}
QSize Normal::barSize() const { return QSize(676, 78); }
QSize Normal::colourFrameSize() const { return QSize(280, 268); }
QSize Normal::slideEraserSize() const { return QSize(229, 84); }
int Normal::popupOffset() const { return 385; }
QSize Normal::eraserSize() const { return QSize(80, 105); }
QString Normal::widthPanelSheet() const {
    return fillSheet(QStringLiteral("border:none;%1;border-top-right-radius:10px;\t\tborder-top-left-radius:10px;"),
                     {panelBackground()});
}
QSize Normal::widthPanelSize() const { return QSize(78, 156); }
QString Normal::widthLabelSheet() const {
    return fillSheet(QStringLiteral("QLabel{font-size:20px;background-color:transparent;color:%1}"), {textColour()});
}

Style* instance() {
    static Style* style = densityInstance<Style, Lower, Middle, Normal>();
    return style;
}

}  // namespace ToolBarStyle

namespace ColourFrameStyle {

QString Fixed::frameSheet() const {
    return QStringLiteral(
               "ColourFrame{background-color:rgba(34,34,34,0.7);border-radius:12px;                                "
               "max-width:%1px;min-width:%1px;max-height:%2px;min-height:%2px;}"
               "Colour{max-width:%3px;min-width:%3px;max-height:%3px;min-height:%3px;}")
        .arg(v_.frame.width())
        .arg(v_.frame.height())
        .arg(v_.swatch);
}
QString Fixed::titleStripSheet() const {
    return QStringLiteral(
               "border:none;background-color:rgba(34,34,34,0.2);border-top-right-radius:12px;                            "
               "border-bottom-right-radius:0px;border-bottom-left-radius:0px;                             "
               "border-top-left-radius:12px; max-width:%1px;min-width:%1px;max-height:%2px;min-height:%2px;")
        .arg(v_.frame.width())
        .arg(v_.strip);
}
QString Fixed::titleLabelSheet() const {
    return QStringLiteral(
               "background-color: transparent; font-size:%1px;color:#FFB6B6B6;                            "
               "max-width:%2px;min-width:%2px;max-height:%3px;min-height:%3px;")
        .arg(v_.titleFont)
        .arg(v_.title.width())
        .arg(v_.title.height());
}
QPoint Fixed::titleLabelPos() const { return v_.titlePos; }
QString Fixed::pinButtonSheet() const {
    return QStringLiteral(
               "background-color: transparent;                         "
               "max-width:%1px;min-width:%1px;max-height:%1px;min-height:%1px;")
        .arg(v_.pinButton);
}
QSize Fixed::iconSize() const { return QSize(v_.icon, v_.icon); }
QPoint Fixed::pinButtonPos() const { return v_.pinPos; }
int Fixed::swatchSpacing() const { return v_.spacing; }

Normal::Normal() : Fixed({{280, 268}, 40, 40, 12, {28, 12}, {18, 14}, 22, 22, {241, 10}, 18}) {}
Hight::Hight() : Fixed({{373, 357}, 53, 53, 19, {38, 20}, {24, 17}, 30, 29, {325, 10}, 24}) {}

Style* instance() {
    static Style* style = nearestWidthInstance<Style, Normal, Hight>();
    return style;
}

}  // namespace ColourFrameStyle

namespace SlidereraserStyle {

QString Fixed::frameSheet() const { return QStringLiteral("background-color:rgba(34,34,34,0.7);border-radius:12px;"); }
QSize Fixed::frameSize() const { return v_.control; }
QString Fixed::handleSheet() const { return QString::fromLatin1(v_.handleSheet); }
QString Fixed::trackSheet() const {
    return QStringLiteral("QLabel{ border-radius:%1px; background-color:rgba(128,128,128,0.8);}")
        .arg(v_.track.height() / 2);
}
QSize Fixed::trackSize() const { return v_.track; }
QSize Fixed::handleSize() const { return QSize(v_.handle, v_.handle); }
QSize Fixed::handleIconSize() const { return QSize(v_.handleIcon, v_.handleIcon); }
QString Fixed::hintSheet() const {
    return QStringLiteral("QLabel{font-size:%1px;background-color: transparent;}").arg(v_.hintFont);
}
QSize Fixed::hintSize() const { return v_.hint; }
QPoint Fixed::hintPosition() const { return v_.hintPos; }

Normal::Normal()
    : Fixed({{229, 84}, {180, 52}, 52, 50,
             "QLabel{max-width:52px;min-width:52px;max-height:52px;background-color: transparent;}", 16, {96, 17},
             {84, 14}}) {}
Hight::Hight()
    : Fixed({{305, 112}, {240, 70}, 70, 65,
             "QLabel{max-width:70px;min-width:70px;max-height:70px; background-color: transparent;}", 21, {128, 22},
             {112, 22}}) {}

Style* instance() {
    static Style* style = nearestWidthInstance<Style, Normal, Hight>();
    return style;
}

}  // namespace SlidereraserStyle
