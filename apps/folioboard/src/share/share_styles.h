#pragma once
// Sizes and style sheets of the share dialog, its page thumbnails, the QR code
// pop-up and the toast, one object per density class (Lower, Middle, Normal).
// The sheets select the widgets by their class names (ShareFrame, Thumbnail,
// LoadingFrame, QRCodeFrame, Tips) and by the object names of their forms.
#include <QSize>
#include <QSizeF>
#include <QString>

#include "apps/folioboard/src/toolbar/bar_styles.h"

namespace ShareStyle {

// The share dialog (ShareFrame) and its children.
class Style : protected DensityStyle {
 public:
    virtual QString frameSheet() const;
    virtual QString titleSheet() const;
    virtual QString lineSheet() const;
    virtual QString labelSheet() const;
    virtual QString closeButtonSheet() const;
    virtual QSize closeIconSize() const;
    virtual QString scrollAreaSheet() const;
    virtual QString toolBarSheet() const;
    virtual QString checkBoxSheet() const;
    virtual QString cancelButtonSheet() const;
    virtual QString shareButtonSheet() const;
    virtual QString loadingSheet() const;

 protected:
    struct Values {
        bool lowerTexts = false;  // the Lower class words its title, check box and share sheets apart
        float closeIcon = 0;
        QSizeF frame;
        float frameRadius = 0;
        float titleHeight = 0, titleRadius = 0, titleRightRadius = 0;
        float lineWidth = 0;
        QSizeF label;
        float labelFont = 0, labelMargin = 0;
        float closeMargin = 0;
        float scrollMargin = 0;
        float toolBarHeight = 0, toolBarRadius = 0;
        QSizeF checkBox;
        float checkFont = 0, checkMargin = 0, checkLineHeight = 0, checkIndicator = 0;
        QSizeF cancel;
        float cancelFont = 0, cancelRadius = 0;
        QSizeF share;
        float shareFont = 0, shareMargin = 0, shareRadius = 0;
    };
    explicit Style(const Values& v) : v_(v) {}
    ~Style() = default;

 private:
    Values v_;
};
class Lower final : public Style { public: Lower(); };
class Middle final : public Style { public: Middle(); };
class Normal final : public Style { public: Normal(); };
Style* instance();

}  // namespace ShareStyle

namespace ThumbnailStyle {

// One checkable page of the share dialog's grid.
class Style : protected DensityStyle {
 public:
    virtual QString frameSheet() const;
    virtual QString placeholderSheet() const;
    virtual QSize frameSize() const;
    virtual QString numberSheet() const;
    virtual QSize labelSize() const;
    virtual QString checkMarkSheet() const;
    virtual QSize checkMarkSize() const;
    virtual QSize imageSize() const;
    virtual QString checkBoxSheet() const;

 protected:
    struct Values {
        bool normalCheckText = false;  // the Normal class words its check box sheet apart
        QSizeF frame;
        float label = 0;
        QSizeF image;
        float numberFont = 0, numberRadius = 0;
        float checkBorder = 0;
    };
    explicit Style(const Values& v) : v_(v) {}
    ~Style() = default;

 private:
    Values v_;
};
class Lower final : public Style { public: Lower(); };
class Middle final : public Style { public: Middle(); };
class Normal final : public Style { public: Normal(); };
Style* instance();

}  // namespace ThumbnailStyle

namespace QRCodeStyle {

// The QR code pop-up (QRCodeFrame).
class Style : protected DensityStyle {
 public:
    virtual QString frameSheet() const;
    virtual QString titleSheet() const;
    virtual QString titleLabelSheet() const;
    virtual QString closeButtonSheet() const;
    virtual QSize closeIconSize() const;
    virtual QString qrcodeSheet() const;
    // The box the code picture is fitted into, keeping its aspect ratio.
    virtual QSize qrcodeSize() const;
    virtual QString textTipSheet() const;

 protected:
    struct Values {
        float closeIcon = 0;
        float qrcode = 0;
        QSizeF frame;
        float frameBorder = 0, radius = 0;
        QSizeF title;
        QSizeF titleLabel;
        float titleFont = 0, titleMargin = 0;
        float closeMargin = 0;
        float qrPaddingTop = 0, qrPaddingBottom = 0;
        float tipHeight = 0, tipFont = 0, tipLineHeight = 0;
    };
    explicit Style(const Values& v) : v_(v) {}
    ~Style() = default;

 private:
    Values v_;
};
class Lower final : public Style { public: Lower(); };
class Middle final : public Style { public: Middle(); };
class Normal final : public Style { public: Normal(); };
Style* instance();

}  // namespace QRCodeStyle

namespace TipsStyle {

// The toast (Tips).
class Style : protected DensityStyle {
 public:
    virtual QString frameSheet() const;
    virtual QString widgetSheet() const;
    virtual QString iconSheet() const;
    virtual QSize iconSize() const;
    virtual QString textSheet() const;
    virtual QString closeButtonSheet() const;
    virtual QSize closeIconSize() const;

 protected:
    struct Values {
        bool normalCloseText = false;  // the Normal class words its close sheet apart
        float height = 0, radius = 0, icon = 0;
        float textFont = 0, textMargin = 0;
        float closeIcon = 0, closePadding = 0;
    };
    explicit Style(const Values& v) : v_(v) {}
    ~Style() = default;

 private:
    Values v_;
};
class Lower final : public Style { public: Lower(); };
class Middle final : public Style { public: Middle(); };
class Normal final : public Style { public: Normal(); };
Style* instance();

}  // namespace TipsStyle
