#include "apps/overlayboard/src/board_shape.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <algorithm>

#include "platform/qt/shown_region.h"
#include "platform/x11/compositor.h"

namespace {

// Without a compositor a pixel shows at its full strength or not at all: those the
// board draws at least this opaque show (the side tab's half-clear ground among them);
// fainter edge pixels of the corners' curves would show as dark specks.
constexpr int kShownAlpha = 100;

}  // namespace

BoardShape::BoardShape(QWidget* window, QWidget* opaque) : QObject(window), window_(window), opaque_(opaque) {
    // Shapes are X's: on another window system (offscreen tests) the window's id names
    // no X window, and nothing is done.
    onX_ = QGuiApplication::platformName() == QLatin1String("xcb");
    if (!onX_)
        return;
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &BoardShape::apply);
    window_->installEventFilter(this);
    watch_ = std::make_unique<platform::CompositorWatch>([this](bool running) {
        QMetaObject::invokeMethod(this, [this, running] { setCompositing(running); }, Qt::QueuedConnection);
    });
    compositing_ = watch_->running();
}

// The watch goes first: its thread may still be queuing a call to this object.
BoardShape::~BoardShape() { watch_.reset(); }

void BoardShape::follow(QWidget* widget, bool painting) {
    if (!onX_)
        return;
    widget->installEventFilter(this);
    if (painting)
        painting_.push_back(widget);
}

void BoardShape::refresh() {
    if (onX_ && !timer_.isActive())
        timer_.start();
}

void BoardShape::setCompositing(bool on) {
    if (!onX_ || on == compositing_)
        return;
    compositing_ = on;
    apply();  // at once: the window's clear pixels show black from the compositor's end on
}

bool BoardShape::eventFilter(QObject* object, QEvent* event) {
    if (rendering_)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        // Shaped before the window is first mapped, so that it never shows black.
        if (object == window_) {
            timer_.stop();
            apply();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (object != window_ || event->type() == QEvent::Resize)
            refresh();
        break;
    case QEvent::Paint:
        // A widget wholly over the page (the side tab of the open board) changes
        // nothing of what shows, however it paints: no picture is taken then.
        if (std::find(painting_.begin(), painting_.end(), object) != painting_.end() &&
            !pageRect().contains(widgetRect(static_cast<QWidget*>(object))))
            refresh();
        break;
    default:
        break;
    }
    return false;
}

void BoardShape::apply() {
    timer_.stop();
    const bool whole = compositing_;
    std::vector<platform::ShapeRect> rects;
    if (!whole)
        rects = drawnRegion();
    if (known_ && whole == whole_ && (whole || rects == rects_))
        return;
    known_ = true;
    whole_ = whole;
    rects_ = rects;
    const WId id = window_->winId();
    if (whole)
        platform::set_whole_window_visible(id);
    else
        platform::set_visible_region(id, rects);
}

QRect BoardShape::widgetRect(QWidget* widget) const {
    return QRect(widget->mapTo(window_, QPoint(0, 0)), widget->size());
}

QRect BoardShape::pageRect() const { return widgetRect(opaque_); }

// The window's picture with a clear ground, the opaque child taken as drawn whole
// without painting it (the page with its ink is the most of the window).
std::vector<platform::ShapeRect> BoardShape::drawnRegion() {
    QImage image(window_->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRect page = pageRect();
    {
        rendering_ = true;
        QPainter painter(&image);
        window_->render(&painter, QPoint(), QRegion(window_->rect()).subtracted(page),
                        QWidget::DrawChildren);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(page & window_->rect(), Qt::black);
        rendering_ = false;
    }
    return platform::shown_region(image, kShownAlpha);
}
