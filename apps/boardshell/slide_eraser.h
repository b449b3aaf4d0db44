#pragma once
// The slide-to-clear control: a round handle on a pill-shaped track. Dragging the
// handle to the track's far end and letting go emits triggered(); any other
// release lets the handle spring back. Sizes and sheets come from a style object
// that the board program supplies.
#include <QFrame>
#include <QPoint>
#include <QSize>
#include <QString>

class QLabel;

namespace SlidereraserStyle {
class Style {
 public:
    virtual ~Style() = default;
    virtual QString frameSheet() const = 0;
    virtual QSize frameSize() const = 0;
    virtual QString handleSheet() const = 0;
    virtual QString trackSheet() const = 0;
    virtual QSize trackSize() const = 0;
    virtual QSize handleSize() const = 0;
    virtual QSize handleIconSize() const = 0;
    virtual QString hintSheet() const = 0;
    virtual QSize hintSize() const = 0;
    virtual QPoint hintPosition() const = 0;
};
}  // namespace SlidereraserStyle

class SlideEraser : public QFrame {
    Q_OBJECT

 public:
    // The style is borrowed and must outlive the control.
    explicit SlideEraser(const SlidereraserStyle::Style* style, QWidget* parent = nullptr);

    // Where the handle's left edge sits (0 at rest).
    int handleOffset() const;

 signals:
    void triggered();

 protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

 private:
    int travel() const;
    void placeHandle(int offset);

    const SlidereraserStyle::Style* style_;
    QLabel* track_;
    QLabel* hint_;
    QLabel* handle_;
    bool sliding_ = false;
    int pressX_ = 0;
};
