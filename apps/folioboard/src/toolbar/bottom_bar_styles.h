#pragma once
// Sizes and style sheets of the board's own bottom tool bar (density classes
// Lower, Middle, Normal; Normal is fixed at every scale) and of its two pop-ups,
// the colour palette and the slide-to-clear control (classes Normal and Hight,
// picked by the nearer of 1920 and 2560 screen pixels, fixed pixels).
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include "apps/boardshell/slide_eraser.h"
#include "apps/folioboard/src/toolbar/bar_styles.h"

namespace ToolBarStyle {

class Style : protected DensityStyle {
 public:
    virtual QString barSheet() const = 0;
    virtual QString separatorSheet() const = 0;
    // The select, colour and eraser buttons and the background switch.
    virtual QString buttonSheet() const = 0;
    virtual QString penFrameSheet() const = 0;
    // Left and top of the first pen button in its frame; the second sits one pen width right.
    virtual QRect penOrigin() const = 0;
    virtual QSize penSize() const = 0;
    virtual QString switchSheet() const = 0;
    virtual QString revokeSheet() const = 0;
    virtual QSize barSize() const = 0;
    virtual QSize colourFrameSize() const = 0;
    virtual QSize slideEraserSize() const = 0;
    // From the bar's left edge, where the pop-ups stand.
    virtual int popupOffset() const = 0;
    // Sent with the eraser action.
    virtual QSize eraserSize() const = 0;
    virtual QString widthPanelSheet() const = 0;
    virtual QSize widthPanelSize() const = 0;
    virtual QString widthLabelSheet() const = 0;

 protected:
    Style() = default;
    ~Style() = default;
};

// Lower and Middle: every size a multiple of the scale.
class Scaled : public Style {
 public:
    QString barSheet() const override;
    QString separatorSheet() const override;
    QString buttonSheet() const override;
    QString penFrameSheet() const override;
    QRect penOrigin() const override;
    QSize penSize() const override;
    QString revokeSheet() const override;
    QSize barSize() const override;
    QSize colourFrameSize() const override;
    QSize slideEraserSize() const override;
    int popupOffset() const override;
    QSize eraserSize() const override;
    QString widthPanelSheet() const override;
    QSize widthPanelSize() const override;

 protected:
    struct Values {
        float radius;
        QSizeF separator;
        float button;
        QSizeF penFrame;
        QPointF penOrigin;
        QSizeF pen;
        QSizeF revoke;
        QSizeF bar, colourFrame, slideEraser;
        float popupOffset;
        QSizeF eraser, widthPanel;
    };
    explicit Scaled(const Values& v) : v_(v) {}
    ~Scaled() = default;

 private:
    Values v_;
};

class Lower final : public Scaled {
 public:
    Lower();
    QString switchSheet() const override;
    QString widthLabelSheet() const override;
};

class Middle final : public Scaled {
 public:
    Middle();
    QString switchSheet() const override;
    QString widthLabelSheet() const override;
};

class Normal final : public Style {
 public:
    QString barSheet() const override;
    QString separatorSheet() const override;
    QString buttonSheet() const override;
    QString penFrameSheet() const override;
    QRect penOrigin() const override;
    QSize penSize() const override;
    QString switchSheet() const override;
    QString revokeSheet() const override;
    QSize barSize() const override;
    QSize colourFrameSize() const override;
    QSize slideEraserSize() const override;
    int popupOffset() const override;
    QSize eraserSize() const override;
    QString widthPanelSheet() const override;
    QSize widthPanelSize() const override;
    QString widthLabelSheet() const override;
};

Style* instance();

}  // namespace ToolBarStyle

namespace ColourFrameStyle {

class Style {
 public:
    // The palette and (by class name) its swatches; it fixes both sizes.
    virtual QString frameSheet() const = 0;
    virtual QString titleStripSheet() const = 0;
    virtual QString titleLabelSheet() const = 0;
    virtual QPoint titleLabelPos() const = 0;
    virtual QString pinButtonSheet() const = 0;
    // Both pin icons (nail, close) and the button's icon size.
    virtual QSize iconSize() const = 0;
    virtual QPoint pinButtonPos() const = 0;
    virtual int swatchSpacing() const = 0;

 protected:
    ~Style() = default;
};

// Both classes give fixed pixels; they differ in their values alone.
class Fixed : public Style {
 public:
    QString frameSheet() const override;
    QString titleStripSheet() const override;
    QString titleLabelSheet() const override;
    QPoint titleLabelPos() const override;
    QString pinButtonSheet() const override;
    QSize iconSize() const override;
    QPoint pinButtonPos() const override;
    int swatchSpacing() const override;

 protected:
    struct Values {
        QSize frame;
        int swatch, strip;
        int titleFont;
        QSize title;
        QPoint titlePos;
        int pinButton, icon;
        QPoint pinPos;
        int spacing;
    };
    explicit Fixed(const Values& v) : v_(v) {}
    ~Fixed() = default;

 private:
    Values v_;
};

class Normal final : public Fixed {
 public:
    Normal();
};

class Hight final : public Fixed {
 public:
    Hight();
};

Style* instance();

}  // namespace ColourFrameStyle

// The whiteboard's sizes of the slide-to-clear control (the writing board has
// its own; the two programs are never linked together).
namespace SlidereraserStyle {

class Fixed : public Style {
 public:
    QString frameSheet() const override;
    QSize frameSize() const override;
    QString handleSheet() const override;
    QString trackSheet() const override;
    QSize trackSize() const override;
    QSize handleSize() const override;
    QSize handleIconSize() const override;
    QString hintSheet() const override;
    QSize hintSize() const override;
    QPoint hintPosition() const override;

 protected:
    struct Values {
        QSize control, track;
        int handle, handleIcon;
        const char* handleSheet;
        int hintFont;
        QSize hint;
        QPoint hintPos;
    };
    explicit Fixed(const Values& v) : v_(v) {}

 private:
    Values v_;
};

class Normal final : public Fixed {
 public:
    Normal();
};

class Hight final : public Fixed {
 public:
    Hight();
};

Style* instance();

}  // namespace SlidereraserStyle
