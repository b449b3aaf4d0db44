#include "apps/folioboard/src/share/share_styles.h"

#include "apps/boardshell/style_values.h"

namespace {

QSize square(int side) { return QSize(side, side); }

}  // namespace

// Decimal fills go through decimal(), integer fills through QString::number(scaled()),
// floored fills through QString::number(floored()).

namespace ShareStyle {

QString Style::frameSheet() const {
    return fillSheet(QStringLiteral("ShareFrame{max-width:%1px;min-width:%1px;                max-height:%2px;min-height:%2px;                background:rgba(246,248,250,1);                border:1px solid rgba(206, 206, 206, 1);                border-radius:%3px;}"),
                     {decimal(v_.frame.width()), decimal(v_.frame.height()), decimal(v_.frameRadius)});
}

QString Style::titleSheet() const {
    if (v_.lowerTexts)
        return fillSheet(QStringLiteral("QWidget#title{max-width:%1px;min-width:%1px;                max-height:%2px;min-height:%2px;                background:rgba(238,238,238,1);                border-top-left-radius:%3px;                border-top-right-radius:%4px;}"),
                         {decimal(v_.frame.width()), decimal(v_.titleHeight), decimal(v_.titleRadius),
                          decimal(v_.titleRightRadius)});
    return fillSheet(QStringLiteral("QWidget#title{max-width:%1px;min-width:%1px;                max-height:%2px;min-height:%2px;                background:rgba(238,238,238,1);                border-top-left-radius:%3px;                border-top-right-radius:%3px;}"),
                     {decimal(v_.frame.width()), decimal(v_.titleHeight), decimal(v_.titleRadius)});
}

QString Style::lineSheet() const {
    return fillSheet(QStringLiteral("QFrame{max-width:%1px;min-width:%1px;                max-height:1px;min-height:1px;\t\t\t\tborder:none;background-color:rgba(206,206,206,1);}"),
                     {decimal(v_.lineWidth)});
}

QString Style::labelSheet() const {
    return fillSheet(QStringLiteral("QLabel{max-width:%1px;min-width:%1px;                max-height:%2px;min-height:%2px;                font-size:%3px;                margin-left:%4px;                font-family:Microsoft YaHei;                font-weight:bold;                background:transparent;                color:rgba(51,51,51,1);}"),
                     {decimal(v_.label.width()), decimal(v_.label.height()), QString::number(scaled(v_.labelFont)),
                      decimal(v_.labelMargin)});
}

QString Style::closeButtonSheet() const {
    return fillSheet(QStringLiteral("QPushButton{max-width:%1px;min-width:%1px;                max-height:%1px;min-height:%1px;                margin-right:%2px;                background:transparent;}QPushButton:pressed{background:rgba(238, 238, 238, 1);}"),
                     {decimal(v_.closeIcon), decimal(v_.closeMargin)});
}

QSize Style::closeIconSize() const { return square(scaled(v_.closeIcon)); }

QString Style::scrollAreaSheet() const {
    return fillSheet(QStringLiteral("QScrollArea{margin-left:%1px;margin-top:%1px;                margin-right:%1px;background:transparent;border;none}"),
                     {decimal(v_.scrollMargin)});
}

QString Style::toolBarSheet() const {
    return fillSheet(QStringLiteral("QWidget#toolBnts{max-width:%1px;min-width:%1px;                max-height:%2px;min-height:%2px;                background:rgba(238,238,238,1);                border-bottom-left-radius:%3px;                border-bottom-right-radius:%3px;}"),
                     {decimal(v_.frame.width()), decimal(v_.toolBarHeight), decimal(v_.toolBarRadius)});
}

QString Style::checkBoxSheet() const {
    QStringList fills{decimal(v_.checkBox.width()), decimal(v_.checkBox.height()), QString::number(scaled(v_.checkFont)),
                      decimal(v_.checkMargin), decimal(v_.checkLineHeight)};
    if (v_.lowerTexts) {
        fills << decimal(v_.checkIndicator);
        return fillSheet(QStringLiteral("QCheckBox{max-width:%1px;min-width:%1px;                max-height:%2px;min-height:%2px;                font-size:%3px;margin-left:%4px;                font-family:Microsoft YaHei;                font-weight:400;                color:rgba(51,51,51,1);                line-height:%5px;}                QCheckBox::indicator {                max-width:%6px; min-width:%6px;                max-height:%6px;min-height:%6px;};QCheckBox::indicator {max-width:%2px;min-width: %2px; max-height:%2px;min-height:%2px;}QCheckBox::indicator:unchecked { image:url(:/FolioBoard/Resources/images/Ro-toolbar-checkbox-uncheck.svg);}QCheckBox::indicator:checked {image:url(:/FolioBoard/Resources/images/Ro-toolbar-checkbox-check.svg);}"),
                         fills);
    }
    return fillSheet(QStringLiteral("QCheckBox{max-width:%1px;min-width:%1px;                max-height:%2px;min-height:%2px;                font-size:%3px;margin-left:%4px;                font-family:Microsoft YaHei;                font-weight:400;                color:rgba(51,51,51,1);                line-height:%5px;}QCheckBox::indicator {max-width:%2px;min-width: %2px; max-height:%2px;min-height:%2px;}QCheckBox::indicator:unchecked { image:url(:/FolioBoard/Resources/images/Ro-toolbar-checkbox-uncheck.svg);}QCheckBox::indicator:checked {image:url(:/FolioBoard/Resources/images/Ro-toolbar-checkbox-check.svg);}"),
                     fills);
}

QString Style::cancelButtonSheet() const {
    return fillSheet(QStringLiteral("QPushButton{max-width:%1px;min-width:%1px;                max-height:%2px;min-height:%2px;                border:1px solid rgba(54,143,255,1);                font-size:%3px;                font-family:Microsoft YaHei;                font-weight:400;                color:rgba(54,143,255,1);                border-radius:%4px;}QPushButton:hover{ background:rgba(90,163,255,1); color:rgba(255,255,255,1);border:1px solid rgba(90,163,255,1);}QPushButton:pressed{background-color:rgba(45,118,209,1); color:rgba(255,255,255,1);border:1px solid rgba(45,118,209,1);}"),
                     {decimal(v_.cancel.width()), decimal(v_.cancel.height()), QString::number(scaled(v_.cancelFont)),
                      decimal(v_.cancelRadius)});
}

QString Style::shareButtonSheet() const {
    const QStringList fills{decimal(v_.share.width()), decimal(v_.share.height()), QString::number(scaled(v_.shareFont)),
                            decimal(v_.shareMargin), QString::number(floored(v_.shareRadius))};
    if (v_.lowerTexts)
        return fillSheet(QStringLiteral("QPushButton{max-width:%1px;min-width:%1px;                max-height:%2px;min-height:%2px;                background-color:rgba(54,143,255,1);                font-size:%3px;margin-right:%4px;                font-family:Microsoft YaHei;                font-weight:400;                color:rgba(255,255,255,1);                 border-radius:%5px;}QPushButton:hover{ background:rgba(90,163,255,1);}QPushButton:pressed{background-color:rgba(45,118,209,1);border:1px solid rgba(45,118,209,1);}QPushButton:!enabled{background-color:rgba(54,143,255,0.4);color:rgba(255,255,255,0.4);}"),
                         fills);
    return fillSheet(QStringLiteral("QPushButton{max-width:%1px;min-width:%1px;                max-height:%2px;min-height:%2px;                background-color:rgba(54,143,255,1);                font-size:%3px;margin-right:%4px;                font-family:Microsoft YaHei;                font-weight:400;                color:rgba(255,255,255,1);                 border-radius:%5px;}QPushButton:hover{ background:rgba(90,163,255,1);}QPushButton:pressed{background-color:rgba(45,118,209,1);}QPushButton:!enabled{background-color:rgba(54,143,255,0.4);color:rgba(255,255,255,0.4);}"),
                     fills);
}

QString Style::loadingSheet() const { return QStringLiteral("LoadingFrame{background:rgba(0, 0, 0, 0.6)}"); }

Lower::Lower()
    : Style([] {
          Values v;
          v.lowerTexts = true;
          v.closeIcon = 12;
          v.frame = {567, 311};
          v.frameRadius = 4;
          v.titleHeight = 34, v.titleRadius = 4, v.titleRightRadius = 2;
          v.lineWidth = 553;
          v.label = {62, 12}, v.labelFont = 11, v.labelMargin = 15;
          v.closeMargin = 15;
          v.scrollMargin = 15;
          v.toolBarHeight = 36, v.toolBarRadius = 6;
          v.checkBox = {79, 16}, v.checkFont = 10, v.checkMargin = 15, v.checkLineHeight = 49, v.checkIndicator = 15;
          v.cancel = {74, 22}, v.cancelFont = 10, v.cancelRadius = 11;
          v.share = {76, 22}, v.shareFont = 10, v.shareMargin = 15, v.shareRadius = 11;
          return v;
      }()) {}

Middle::Middle()
    : Style([] {
          Values v;
          v.closeIcon = 13.7f;
          v.frame = {664, 364};
          v.frameRadius = 2.88f;
          v.titleHeight = 40, v.titleRadius = 2.88f;
          v.lineWidth = 664;
          v.label = {72, 13.7}, v.labelFont = 13, v.labelMargin = 17.2f;
          v.closeMargin = 17.3f;
          v.scrollMargin = 17.3f;
          v.toolBarHeight = 43, v.toolBarRadius = 7.2f;
          v.checkBox = {92, 18.7}, v.checkFont = 11.5f, v.checkMargin = 17.3f, v.checkLineHeight = 57.6f;
          v.cancel = {86.4, 26}, v.cancelFont = 11.5f, v.cancelRadius = 13;
          v.share = {89.3, 26}, v.shareFont = 11.5f, v.shareMargin = 17.3f, v.shareRadius = 13;
          return v;
      }()) {}

Normal::Normal()
    : Style([] {
          Values v;
          v.closeIcon = 19;
          v.frame = {922, 506};
          v.frameRadius = 4;
          v.titleHeight = 56, v.titleRadius = 4;
          v.lineWidth = 922;
          v.label = {100, 19}, v.labelFont = 18, v.labelMargin = 24;
          v.closeMargin = 24;
          v.scrollMargin = 24;
          v.toolBarHeight = 60, v.toolBarRadius = 10;
          v.checkBox = {128, 26}, v.checkFont = 16, v.checkMargin = 24, v.checkLineHeight = 80;
          v.cancel = {120, 36}, v.cancelFont = 16, v.cancelRadius = 18;
          v.share = {124, 36}, v.shareFont = 16, v.shareMargin = 24, v.shareRadius = 18;
          return v;
      }()) {}

Style* instance() {
    static Style* style = densityInstance<Style, Lower, Middle, Normal>();
    return style;
}

}  // namespace ShareStyle

// ---------------------------------------------------------------------------

namespace ThumbnailStyle {

QString Style::frameSheet() const {
    return fillSheet(QStringLiteral("Thumbnail{            max-width:%1px; min-width:%1px;            max-height:%2px;min-height:%2px;}"),
                     {decimal(v_.frame.width()), decimal(v_.frame.height())});
}

QString Style::placeholderSheet() const {
    return fillSheet(QStringLiteral("QWidget{            max-width:%1px; min-width:%1px;            max-height:%2px;min-height:%2px; \t\t\tbackground:transparent;}"),
                     {decimal(v_.frame.width()), decimal(v_.frame.height())});
}

QSize Style::frameSize() const { return scaled(v_.frame); }

QString Style::numberSheet() const {
    return fillSheet(QStringLiteral("QLabel{max-width:%1px;min-width:%1px;                max-height:%1px; min-height:%1px;                background:rgba(0,0,0,0.5);                font-size:%2px;                font-family:Microsoft YaHei;                font-weight:400;                color:rgba(255,255,255,1);                border-top-left-radius:%3px;}"),
                     {decimal(v_.label), QString::number(scaled(v_.numberFont)), decimal(v_.numberRadius)});
}

QSize Style::labelSize() const { return square(scaled(v_.label)); }

QString Style::checkMarkSheet() const {
    return fillSheet(QStringLiteral("QLabel{max-width:%1px;min-width:%1px;                max-height:%1px; min-height:%1px;}"),
                     {decimal(v_.label)});
}

QSize Style::checkMarkSize() const { return square(scaled(v_.label)); }

QSize Style::imageSize() const { return scaled(v_.image); }

QString Style::checkBoxSheet() const {
    const QStringList fills{decimal(v_.frame.width()), decimal(v_.frame.height()), decimal(v_.checkBorder)};
    if (v_.normalCheckText)
        return fillSheet(QStringLiteral("QCheckBox{max-width: %1px;min-width: %1px; max-height:%2px;min-height:%2px;}QCheckBox::indicator {max-width:%1px;min-width: %1px; max-height:%2px;min-height:%2px;}QCheckBox::indicator:unchecked {border-color: rgba(216, 222, 223, 1);border-width:%3px ; border-style: solid;}QCheckBox::indicator:checked {border-color: rgba(54, 143, 255, 1); border-width:%3px ; border-style: solid;}"),
                         fills);
    return fillSheet(QStringLiteral("QCheckBox{max-width: %1px;min-width: %1px; max-height:%2px;min-height:%2px;}QCheckBox::indicator {max-width:%1px;min-width: %1px; max-height:%2px;min-height:%2px;}QCheckBox::indicator:unchecked {border-color: rgba(216, 222, 223, 1);border-width:%3px ; border-style: solid;}QCheckBox::indicator:checked {border-color: rgba(54, 143, 255, 1);                                           border-width:%3px ; border-style: solid;}"),
                     fills);
}

Lower::Lower() : Style({false, {126, 72}, 15, {122, 68}, 9, 2, 2}) {}
Middle::Middle() : Style({false, {151, 86}, 17.3f, {147, 82}, 10.1f, 2.9f, 2}) {}
Normal::Normal() : Style({true, {210, 120}, 24, {204, 114}, 14, 4, 3}) {}

Style* instance() {
    static Style* style = densityInstance<Style, Lower, Middle, Normal>();
    return style;
}

}  // namespace ThumbnailStyle

// ---------------------------------------------------------------------------

namespace QRCodeStyle {

QString Style::frameSheet() const {
    return fillSheet(QStringLiteral("QRCodeFrame{max-width:%1px;min-width:%1px;                    max-height:%2px;min-height:%2px;                    background:rgba(246,248,250,1);                    border:%3px solid rgba(206, 206, 206, 1);                    border-radius:%4px;}"),
                     {decimal(v_.frame.width()), decimal(v_.frame.height()), decimal(v_.frameBorder), decimal(v_.radius)});
}

QString Style::titleSheet() const {
    return fillSheet(QStringLiteral("QWidget#title{max-width:%1px;min-width:%1px;                    max-height:%2px;min-height:%2px;                    background:rgba(238,238,238,1);                    border-top-left-radius:%3px;                    border-top-right-radius:%3px;}"),
                     {decimal(v_.title.width()), decimal(v_.title.height()), decimal(v_.radius)});
}

QString Style::titleLabelSheet() const {
    return fillSheet(QStringLiteral("QLabel{max-width:%1px;min-width:%1px;                    max-height:%2px;min-height:%2px;                    font-size:%3px;                    margin-left:%4px;                    font-family:MicrosoftYaHei;                    font-weight:bold;                    background:transparent;                    color:rgba(51,51,51,1);}"),
                     {decimal(v_.titleLabel.width()), decimal(v_.titleLabel.height()),
                      QString::number(scaled(v_.titleFont)), decimal(v_.titleMargin)});
}

QString Style::closeButtonSheet() const {
    return fillSheet(QStringLiteral("QPushButton{max-width:%1px;min-width:%1px;                    max-height:%1px;min-height:%1px;\t\t\t\t\tmargin-right:%2px;                    background:transparent;}"),
                     {decimal(v_.closeIcon), decimal(v_.closeMargin)});
}

QSize Style::closeIconSize() const { return square(scaled(v_.closeIcon)); }

QString Style::qrcodeSheet() const {
    return fillSheet(QStringLiteral("QLabel{max-width:%1px;min-width:%1px;                    max-height:%1px;min-height:%1px;                    padding-top:%2px;                    padding-bottom:%3px;                    background:transparent;}"),
                     {decimal(v_.qrcode), decimal(v_.qrPaddingTop), decimal(v_.qrPaddingBottom)});
}

QSize Style::qrcodeSize() const { return square(scaled(v_.qrcode)); }

QString Style::textTipSheet() const {
    return fillSheet(QStringLiteral("QLabel{max-height:%1px;min-height:%1px;            font-size:%2px;            font-family:Microsoft YaHei;            font-weight:bold;            color:rgba(153,153,153,1);            line-height:%3px;            background:transparent;}"),
                     {decimal(v_.tipHeight), QString::number(scaled(v_.tipFont)), decimal(v_.tipLineHeight)});
}

Lower::Lower() : Style({12, 199, {292, 328}, 0.6f, 2, {291, 34}, {60, 12}, 10, 15, 14, 36, 12, 12, 11, 48}) {}
Middle::Middle()
    : Style({13.7f, 239, {350, 393}, 0.72f, 2.88f, {349, 40.3}, {72, 13.7}, 13, 17.3f, 17.3f, 43, 14.4f, 14.4f, 13,
             57.6f}) {}
Normal::Normal() : Style({19, 332, {486, 546}, 1, 4, {485, 56}, {100, 19}, 18, 24, 24, 60, 20, 20, 18, 80}) {}

Style* instance() {
    static Style* style = densityInstance<Style, Lower, Middle, Normal>();
    return style;
}

}  // namespace QRCodeStyle

// ---------------------------------------------------------------------------

namespace TipsStyle {

QString Style::frameSheet() const {
    return fillSheet(QStringLiteral("Tips{min-height:%1px; max-height:%1px;}"), {decimal(v_.height)});
}

QString Style::widgetSheet() const {
    return fillSheet(QStringLiteral("QWidget#widget{ background:rgba(27,27,27,0.6);                    border-radius:%1px;}"),
                     {decimal(v_.radius)});
}

QString Style::iconSheet() const {
    return fillSheet(QStringLiteral("QLabel{padding-left:%1px;max-width:%1px;min-width:%1px;max-height:%1px;min-height:%1px;background:transparent;}"),
                     {decimal(v_.icon)});
}

QSize Style::iconSize() const { return square(scaled(v_.icon)); }

QString Style::textSheet() const {
    return fillSheet(QStringLiteral("QLabel{font-family:Microsoft YaHei;                    font-weight:400;font-size:%1px;                    color:rgba(255,255,255,1); background:transparent;margin-left:%2px;margin-right:%2px;}"),
                     {QString::number(scaled(v_.textFont)), decimal(v_.textMargin)});
}

QString Style::closeButtonSheet() const {
    const QStringList fills{decimal(v_.closeIcon), decimal(v_.closePadding)};
    if (v_.normalCloseText)
        return fillSheet(QStringLiteral("QPushButton{max-width:%1px;min-width:%1px;max-height:%1px;min-height:%1px;background:transparent;;padding-right:%2px}"),
                         fills);
    return fillSheet(QStringLiteral("QPushButton{max-width:%1px;min-width:%1px;max-height:%1px;min-height:%1px;background:transparent;padding-right:%2px}"),
                     fills);
}

QSize Style::closeIconSize() const { return square(scaled(v_.closeIcon)); }

Lower::Lower() : Style({false, 45, 4.8f, 19.2f, 16, 10, 12, 19.2f}) {}
Middle::Middle() : Style({false, 50, 5.8f, 23, 18.7f, 11.4f, 13, 23}) {}
Normal::Normal() : Style({true, 70, 8, 32, 26, 16, 18, 32}) {}

Style* instance() {
    static Style* style = densityInstance<Style, Lower, Middle, Normal>();
    return style;
}

}  // namespace TipsStyle
