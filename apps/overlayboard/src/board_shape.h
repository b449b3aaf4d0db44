#pragma once
// What of the board's translucent window shows. With a compositing manager the window's
// alpha does it; without one its clear pixels would show black, so the window is cut
// down (X shape) to the pixels it draws: its rounded corners, and folded, the side tab
// alone. Follows the compositor coming and going, and the widgets that make the
// window's outline moving, resizing or (for the side tab) painting anew.
#include <QObject>
#include <QRect>
#include <QTimer>

#include <memory>
#include <vector>

#include "platform/x11/visible_shape.h"

class QWidget;
namespace platform {
class CompositorWatch;
}

class BoardShape : public QObject {
    Q_OBJECT

 public:
    // `opaque`: a child that paints every pixel it covers (the page), so that it need
    // not be pictured to know what shows.
    BoardShape(QWidget* window, QWidget* opaque);
    ~BoardShape() override;

    // The outline changes when `widget` moves or resizes, and when `painting`, whenever
    // it paints (a button drawn at another size while pressed).
    void follow(QWidget* widget, bool painting = false);

 protected:
    bool eventFilter(QObject* object, QEvent* event) override;

 private:
    // Shows what the window draws now, at the next turn of the event loop.
    void refresh();
    // What the compositor watch reports.
    void setCompositing(bool on);
    void apply();
    std::vector<platform::ShapeRect> drawnRegion();
    // In the window's coordinates.
    QRect widgetRect(QWidget* widget) const;
    QRect pageRect() const;

    QWidget* window_;
    QWidget* opaque_;
    std::vector<QObject*> painting_;
    QTimer timer_;
    bool onX_ = false;
    bool compositing_ = false;
    bool rendering_ = false;
    // The shape last set: an unchanged one is not sent again.
    bool known_ = false;
    bool whole_ = false;
    std::vector<platform::ShapeRect> rects_;
    std::unique_ptr<platform::CompositorWatch> watch_;
};
