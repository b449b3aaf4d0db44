#pragma once
// Sizes and style sheets of the AI bar, the left bar, the page bar with its
// page list, and the rows of that list, one object per density class (Lower,
// Middle, Normal). Each object scales its constants by the DPI scale of its own
// ScreenMetrics; instance() picks the class once per process by the density
// rule. Callers never learn which class they hold.
#include <QPoint>
#include <QSize>
#include <QString>

#include "apps/boardshell/screen_metrics.h"

// Base of the four families: the scale of the object's own screen metrics.
class DensityStyle {
 protected:
    DensityStyle() = default;
    ~DensityStyle() = default;
    float scale() const { return metrics_.scale(); }
    int scaled(float k) const;       // s x K truncated
    QSize scaled(QSizeF k) const;
    int floored(float k) const;      // floor(s x K)
    QString decimal(float k) const;  // s x K printed like %g

 private:
    mutable ScreenMetrics metrics_;
};

namespace FolioBoardStyle {

// The AI tool bar of the main window, bottom right.
class Style : protected DensityStyle {
 public:
    virtual QString barSheet() const;
    virtual QString buttonSheet() const;
    virtual QSize barSize() const;
    virtual QPoint rightBarOffset() const;  // x: gap to the right screen edge
    virtual QSize iconSize() const;
    virtual int captionPixelSize() const;
    virtual int iconTop() const;
    virtual int iconTextGap() const;

 protected:
    struct Values {
        float radius;
        float button;
        QSizeF bar;
        QPointF offset;
        QSizeF icon;
        float caption, iconTop, iconTextGap;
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

}  // namespace FolioBoardStyle

namespace LeftToolBarStyle {

class Style : protected DensityStyle {
 public:
    virtual QString barSheet() const;
    virtual QString buttonSheet() const;
    virtual QSize iconSize() const;
    // The caption font is captionBase x 1.5 pixels, its height that + 2.
    virtual int captionBase() const;
    virtual int iconTop() const;
    virtual int iconTextGap() const;
    virtual QSize barSize() const;

 protected:
    struct Values {
        float button;
        QSizeF icon;
        float caption, iconTop, iconTextGap;
        QSizeF bar;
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

}  // namespace LeftToolBarStyle

namespace RightToolBarStyle {

// The page bar and the page list it slides in.
class Style : protected DensityStyle {
 public:
    virtual QString barSheet() const;
    virtual QString buttonSheet() const;
    virtual QSize iconSize() const;
    virtual int captionBase() const;
    virtual int iconTop() const;
    virtual QSize barSize() const;
    virtual int counterPixelSize() const;
    virtual QString pageListSheet() const;
    virtual QSize pageListSize() const;
    virtual int pageListMargin() const;  // gap to the bottom screen edge
    virtual int pageRowExtraHeight() const;

 protected:
    struct Values {
        bool whiteButtons;
        float button;
        QSizeF icon;
        float caption, iconTop;
        QSizeF bar;
        float counter;
        float listBorder, listRadius, rowPaddingTop, rowPaddingBottom;
        QSizeF list;
        float listMargin, rowExtra;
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

}  // namespace RightToolBarStyle

namespace ThumbnailItemStyle {

// One row of the page list: page number, picture, check mark, close button.
class Style : protected DensityStyle {
 public:
    virtual QString frameSheet() const;
    virtual QSize itemSize() const;
    virtual QString indexLabelSheet() const;
    virtual QString pictureSheet() const;
    virtual QString pictureSelectedSheet() const;
    virtual QSize pictureSize() const;
    // The close button sits at (picture width + m - its width, m) on the picture.
    virtual int closeMargin() const;
    virtual QString checkSheet() const;
    virtual QSize checkIconSize() const;
    virtual QString closeButtonSheet() const;
    virtual QSize closeIconSize() const;

 protected:
    struct Values {
        bool fixedBorder;  // the unselected picture's border is 1px at any scale
        QSizeF item;
        float indexWidth, indexFont;
        QSizeF picture;
        float border, selectedBorder;
        float closeMargin;
        float check, close;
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

}  // namespace ThumbnailItemStyle
