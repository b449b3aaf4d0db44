#pragma once
// One density-dependent scale sizes the whole board: s from the DPI scale k and
// the logical screen width L, and from the same two the pen width and the eraser
// size. Res::Normal and SlidereraserStyle::Normal hold the board's sizes and
// sheets as multiples of s.
#include <QPoint>
#include <QSize>
#include <QString>

#include "apps/boardshell/slide_eraser.h"

// s: k x 48/78 up to L 1024, k x 56/78 below 1500, else k; rounded to 1/100.
float overlayStyleScale(float k, float logicalWidth);
// A size of n units at scale s: the integer part of n x s.
int overlayScaled(float n, float s);
float overlayPenWidth(float k, float logicalWidth);
int overlayEraserSize(float k, float logicalWidth);
// The same from the process's screen metrics.
float overlayStyleScale();
float overlayPenWidth();
int overlayEraserSize();

namespace Res {
class Style {
 public:
    virtual ~Style() = default;
    float scale = 1.0f;
    virtual int bottomGap() const = 0;
    virtual int packGap() const = 0;
    virtual int margin() const = 0;
    virtual int dragHeight() const = 0;
    virtual QString windowSheet() const = 0;
    virtual QSize toolBarSize() const = 0;
    virtual QString toolBarSheet() const = 0;
    virtual QString packSheet() const = 0;
    virtual QSize packSize() const = 0;
    virtual QString colourRowSheet() const = 0;
    virtual QSize colourRowSize() const = 0;
    virtual QString eraserSheet() const = 0;
    virtual QSize eraserSize() const = 0;
    virtual QString stateButtonSheet() const = 0;
    virtual QSize stateButtonSize() const = 0;
    virtual QSize iconSize() const = 0;
    virtual QString sideTabSheet() const = 0;
    virtual QSize sideTabSize() const = 0;
    virtual QString separatorSheet() const = 0;
};

class Normal : public Style {
 public:
    explicit Normal(float s) { scale = s; }
    int bottomGap() const override;
    int packGap() const override;
    int margin() const override;
    int dragHeight() const override;
    QString windowSheet() const override;
    QSize toolBarSize() const override;
    QString toolBarSheet() const override;
    QString packSheet() const override;
    QSize packSize() const override;
    QString colourRowSheet() const override;
    QSize colourRowSize() const override;
    QString eraserSheet() const override;
    QSize eraserSize() const override;
    QString stateButtonSheet() const override;
    QSize stateButtonSize() const override;
    QSize iconSize() const override;
    QString sideTabSheet() const override;
    QSize sideTabSize() const override;
    QString separatorSheet() const override;

 private:
    int n(float units) const { return overlayScaled(units, scale); }
};

// The process's style at the process's scale, created on first use.
Style* instance();
}  // namespace Res

namespace SlidereraserStyle {
class Normal : public Style {
 public:
    explicit Normal(float s) : scale(s) {}
    float scale;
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

 private:
    int n(float units) const { return overlayScaled(units, scale); }
};

const Style* instanceOverlay();
}  // namespace SlidereraserStyle
