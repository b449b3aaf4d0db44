#pragma once
// The slide-to-clear control: a round handle resting at the left end of a
// pill-shaped track, centred in the control, with a hint beside it. Dragging the
// handle more than 95 % of its travel and letting go emits triggered(); any other
// release lets the handle spring back. Sizes and sheets come from a style object
// that the board program supplies.
#include <QFrame>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

class QLabel;

namespace SlidereraserStyle {
class Style {
 public:
    virtual ~Style() = default;
    virtual QString frameSheet() const = 0;
    virtual QSize frameSize() const = 0;  // the whole control
    virtual QString handleSheet() const = 0;
    virtual QString trackSheet() const = 0;
    virtual QSize trackSize() const = 0;
    virtual QSize handleSize() const = 0;
    virtual QSize handleIconSize() const = 0;
    virtual QString hintSheet() const = 0;
    virtual QSize hintSize() const = 0;
    virtual QPoint hintPosition() const = 0;  // x only: the hint is centred vertically
};
}  // namespace SlidereraserStyle

class SlideEraser : public QFrame {
    Q_OBJECT

 public:
    // The style is read here only.
    explicit SlideEraser(const SlidereraserStyle::Style* style, QWidget* parent = nullptr);

    // How far the handle's left edge is from its resting place.
    int handleOffset() const;
    QRect handleGeometry() const;
    QRect trackGeometry() const { return trackRect_; }
    // Track width minus handle width; 0 when the track is no wider than the handle.
    int maxTravel() const { return maxTravel_; }
    bool hintVisible() const;

 signals:
    void triggered();

 protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

 private:
    QLabel* track_;
    QLabel* handle_;
    QLabel* hint_;
    QRect handleHome_;
    QRect trackRect_;
    int maxTravel_ = 0;
    float travel_ = 0;
    QPointF pressPos_;
    bool dragging_ = false;
};
