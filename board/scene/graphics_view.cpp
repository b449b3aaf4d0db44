#include "board/scene/graphics_view.h"

#include <QMouseEvent>
#include <QTouchEvent>

#include "board/canvas/canvas_message.h"
#include "board/scene/board_link.h"
#include "board/scene/graphics_scene.h"
#include "board/scene/page_manager.h"
#include "board/scene/scene_tools.h"
#include "board/scene/tool_state.h"

namespace {

constexpr int kGestureThresholdMs = 50;
constexpr uint32_t kSecondFingerMs = 100;
constexpr int kStrokeLostError = 1024;

bool realMouse(const QMouseEvent* e) { return e->source() == Qt::MouseEventNotSynthesized; }

}  // namespace

GraphicsView::GraphicsView(QWidget* parent) : QGraphicsView(parent) {
    setOptimizationFlags(QGraphicsView::IndirectPainting | QGraphicsView::DontSavePainterState);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFrameShape(QFrame::NoFrame);
    setRenderHint(QPainter::Antialiasing);
    setCacheMode(QGraphicsView::CacheBackground);
    setInteractive(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptDrops(true);

    recognizer_.setThreshold(kGestureThresholdMs);
    recognizer_.setPanHandler(
        [this](double distance, double dx, double dy, const gesture::Input& in) { onPan(distance, dx, dy, in); });
    recognizer_.setPinchHandler([this](double scale, double distance, double dx, double dy, double cx, double cy,
                                       const gesture::Input& in) { onPinch(scale, distance, dx, dy, cx, cy, in); });
    recognizer_.setTouchHandler([this](QTouchEvent* e) { onTouch(e); });
    setAttribute(Qt::WA_AcceptTouchEvents);
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    savedCursor_ = viewport()->cursor();
}

GraphicsView::~GraphicsView() {
    // Nothing keeps pointing at a view that is gone.
    if (ToolState::instance()->view() == this) ToolState::instance()->setView(nullptr);
    if (PageManager::instance()->view() == this) PageManager::instance()->setView(nullptr);
    setScene(nullptr);
    qDeleteAll(scenes_);
    scenes_.clear();
}

GraphicsScene* GraphicsView::graphicsScene() const { return qobject_cast<GraphicsScene*>(scene()); }

GraphicsScene* GraphicsView::sceneAt(int index) const {
    return index >= 0 && index < scenes_.size() ? scenes_[index] : nullptr;
}

bool GraphicsView::addScene(GraphicsScene* scene) {
    setScene(scene);
    scenes_.append(scene);
    return true;
}

bool GraphicsView::appendScene(GraphicsScene* scene) {
    setScene(scene);
    scene->syncCanvasPage();
    scenes_.append(scene);
    return true;
}

bool GraphicsView::addPage() {
    QRectF r = sceneRect();
    if (r.isEmpty()) r = QRectF(viewport()->rect());
    appendScene(new GraphicsScene(0, 0, r.width(), r.height(), nullptr));
    if (GraphicsScene* shown = graphicsScene()) {
        shown->updateEraserItem();
        shown->addEraserItem();
    }
    return true;
}

void GraphicsView::showScene(GraphicsScene* scene) {
    if (GraphicsScene* left = graphicsScene(); left && left != scene) left->withdrawInkAhead();
    setScene(scene);
    scene->syncCanvasPage();
    std::string id = scene->pageId();
    sendCanvasMessage(SwitchCanvas, &id);
}

GraphicsScene* GraphicsView::switchToScene(int index) {
    GraphicsScene* target = sceneAt(index);
    if (!target) return nullptr;
    const int pre = indexOfScene(graphicsScene());
    showScene(target);
    emit sceneChanged(index, pre);
    return target;
}

bool GraphicsView::removeScene(int index, int /*current*/, int next) {
    GraphicsScene* victim = sceneAt(index);
    if (!victim || scenes_.size() < 2) return false;
    // Whether the page goes from view is decided by the scene shown, not by
    // an index the caller remembers.
    const bool shown = victim == graphicsScene();
    scenes_.removeAt(index);
    if (shown) {
        const int n = qBound(0, next, scenes_.size() - 1);
        // The model follows, so that the next stroke lands on the page shown.
        showScene(scenes_[n]);
    }
    delete victim;
    return true;
}

void GraphicsView::reportEngineError(int code) {
    if (code == kStrokeLostError) mouseDown_ = false;
    emit alg_error(code);
}

QPointF GraphicsView::clampToLimit(const QPointF& p) const {
    if (limitRect_ == QRectF(0, 0, 0, 0)) return p;
    double x = p.x(), y = p.y();
    const double right = limitRect_.left() + limitRect_.width();
    const double bottom = limitRect_.top() + limitRect_.height();
    if (x < limitRect_.left()) x = limitRect_.left();
    if (x >= right) x = right;
    if (y < limitRect_.top()) y = limitRect_.top();
    if (y >= bottom) y = bottom;
    return QPointF(static_cast<int>(x), static_cast<int>(y));
}

// ---- mouse ---------------------------------------------------------------

void GraphicsView::mousePressEvent(QMouseEvent* event) {
    emit triggered(this);
    if (realMouse(event)) {
        mouseDown_ = true;
        if (GraphicsScene* s = graphicsScene()) s->pressAt(mapToScene(event->pos()), 0);
    }
    QGraphicsView::mousePressEvent(event);
}

void GraphicsView::mouseMoveEvent(QMouseEvent* event) {
    if (realMouse(event) && mouseDown_) {
        viewport()->setCursor(savedCursor_);
        const QPointF p = clampToLimit(event->localPos());
        if (GraphicsScene* s = graphicsScene()) s->moveAt(mapToScene(p.toPoint()), 0);
    }
    QGraphicsView::mouseMoveEvent(event);
}

void GraphicsView::mouseReleaseEvent(QMouseEvent* event) {
    if (realMouse(event) && mouseDown_) {
        mouseDown_ = false;
        const QPointF p = clampToLimit(event->localPos());
        if (GraphicsScene* s = graphicsScene()) s->releaseAt(mapToScene(p.toPoint()), 0);
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void GraphicsView::focusInEvent(QFocusEvent* event) { QGraphicsView::focusInEvent(event); }

void GraphicsView::focusOutEvent(QFocusEvent* event) {
    if (ToolState::instance()->tool() == ToolMode::Eraser) {
        if (GraphicsScene* s = graphicsScene()) s->sceneTools()->eraserItem()->deactivate();
    }
    QGraphicsView::focusOutEvent(event);
}

// ---- touch ---------------------------------------------------------------

bool GraphicsView::viewportEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            emit triggered(this);
            handleTouch(static_cast<QTouchEvent*>(event));
            return true;
        default: return QGraphicsView::viewportEvent(event);
    }
}

void GraphicsView::handleTouch(QTouchEvent* event) {
    viewport()->setCursor(Qt::BlankCursor);

    gesture::Input in;
    in.timestamp = static_cast<uint32_t>(event->timestamp());
    const QList<QTouchEvent::TouchPoint>& points = event->touchPoints();
    in.multiTouch = points.size() > 1;
    in.event = event;
    int moved = 0, released = 0;
    for (const QTouchEvent::TouchPoint& tp : points) {
        const bool up = tp.state() == Qt::TouchPointReleased;
        if (up) ++released;
        if (tp.state() == Qt::TouchPointMoved) ++moved;
        in.touches.emplace_back(tp.id(), tp.pos().x(), tp.pos().y(), static_cast<int>(in.timestamp),
                                up ? gesture::PointReleased : gesture::PointMoved);
    }
    const bool allReleased = released == points.size();
    const bool someMoving = moved > released;

    if (idle_) {
        startInput_ = in;
        if (!in.touches.empty()) firstTouch_ = in.touches.front();
    }
    startInput_.elapsed = in.timestamp - startInput_.timestamp;
    if (startInput_.elapsed < kSecondFingerMs && in.multiTouch) {
        // A second finger soon after the first: a two-finger gesture, and
        // the ink the first finger began goes.
        in.reset = true;
        const uint32_t startTime = startInput_.timestamp;
        startInput_ = in;
        startInput_.timestamp = startTime;
        if (event->type() == QEvent::TouchUpdate) {
            if (GraphicsScene* s = graphicsScene()) s->cancelStroke();
            touchDrawing_ = false;
        }
    } else {
        in.reset = idle_;
    }

    if (someMoving && !idle_) {
        in.state = gesture::Moving;
    } else if (idle_) {
        in.state = gesture::Begin;
    } else if (allReleased) {
        in.state = gesture::Finished;
        idle_ = true;
        viewport()->setCursor(savedCursor_);
    } else {
        in.state = gesture::Other;
    }
    switch (event->type()) {
        case QEvent::TouchBegin:
            in.state = gesture::Begin;
            idle_ = false;
            break;
        case QEvent::TouchUpdate: idle_ = false; break;
        case QEvent::TouchEnd:
            in.state = gesture::Finished;
            idle_ = true;
            break;
        case QEvent::TouchCancel:
            in.state = gesture::Cancelled;
            idle_ = true;
            break;
        default: break;
    }
    recognizer_.feed(in);
}

void GraphicsView::onTouch(QTouchEvent* event) {
    GraphicsScene* s = graphicsScene();
    if (!s) return;
    bool matched = false;
    for (const QTouchEvent::TouchPoint& tp : event->touchPoints()) {
        if (tp.id() != firstTouch_.id) continue;
        matched = true;
        switch (tp.state()) {
            case Qt::TouchPointPressed:
                if (event->type() == QEvent::TouchBegin) {
                    s->pressAt(mapToScene(tp.pos().toPoint()), tp.id());
                    touchDrawing_ = true;
                    firstTouch_.x = tp.pos().x();
                    firstTouch_.y = tp.pos().y();
                }
                break;
            case Qt::TouchPointMoved:
                if (touchDrawing_) {
                    s->moveAt(mapToScene(clampToLimit(tp.pos()).toPoint()), tp.id());
                    firstTouch_.x = tp.pos().x();
                    firstTouch_.y = tp.pos().y();
                }
                break;
            case Qt::TouchPointReleased:
                if (touchDrawing_) {
                    s->releaseAt(mapToScene(clampToLimit(tp.pos()).toPoint()), tp.id());
                    firstTouch_.id = -1;
                    touchDrawing_ = false;
                }
                break;
            default: break;
        }
        break;
    }
    const bool ends = event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel;
    if (touchDrawing_ && (!matched || ends)) {
        // The drawing finger is gone without a release of its own.
        touchDrawing_ = false;
        s->releaseAt(mapToScene(QPoint(static_cast<int>(firstTouch_.x), static_cast<int>(firstTouch_.y))),
                     firstTouch_.id);
    }
}

void GraphicsView::onPan(double /*distance*/, double dx, double dy, const gesture::Input& input) {
    if (GraphicsScene* s = graphicsScene()) s->panPage(dx, dy, input);
}

void GraphicsView::onPinch(double scale, double /*distance*/, double dx, double dy, double cx, double cy,
                           const gesture::Input& input) {
    GraphicsScene* s = graphicsScene();
    if (!s) return;
    const QPointF c = mapToScene(QPoint(static_cast<int>(cx), static_cast<int>(cy)));
    s->pinchItems(scale, static_cast<int>(c.x()), static_cast<int>(c.y()), input);
    s->panPage(dx, dy, input);
}
