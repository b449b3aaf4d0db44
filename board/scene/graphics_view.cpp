#include "board/scene/graphics_view.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTabletEvent>
#include <QThread>
#include <QTimer>
#include <QTouchEvent>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

#include "board/canvas/canvas_message.h"
#include "board/scene/board_link.h"
#include "board/scene/graphics_scene.h"
#include "board/scene/ink_bands.h"
#include "board/scene/page_manager.h"
#include "board/scene/pen_layer.h"
#include "board/scene/scene_tools.h"
#include "board/scene/stroke_item.h"
#include "board/scene/tool_state.h"
#include "platform/qt/large_image.h"

namespace {

constexpr int kGestureThresholdMs = 50;
constexpr uint32_t kSecondFingerMs = 100;
constexpr int kStrokeLostError = 1024;

// Ink pictures kept: the page shown, the one shown before and, made ahead
// while the view is idle, the pages next to the shown one; as many as fit in
// the budget (one picture is the view's size at four bytes a pixel), at least two.
constexpr int kInkPicturesAtMost = 4;
constexpr qint64 kInkPictureBudget = 40 << 20;
// A stale picture of the shown page is drawn again this long after the first
// paint that could not use it (until then the page is painted item by item);
// while the ink keeps changing (an eraser sweep), this long after the last change.
constexpr int kInkPictureDelayMs = 300;
// The neighbours' pictures are begun this long after the view's last paint,
// drawn in slices of this many ms with the event loop turning in between,
// and made only for pages with at least this many strokes (fewer paint
// within a frame anyway).
constexpr int kNeighbourDelayMs = 300;
constexpr int kNeighbourSliceMs = 4;
constexpr int kNeighbourMinStrokes = 100;
// Rows of a picture's memory made ready per turn of the idle board (about 1 MiB).
constexpr int kReadyRowsPerSlice = 128;
// A picture needed at once is drawn by several threads from this many strokes on.
constexpr int kBandsMinStrokes = 100;
constexpr int kPictureThreadsAtMost = 4;

// A finished stroke on the page, painted from the page's ink picture: a visible
// top-level stroke group (a group in the selection frame is drawn with the frame).
GraphicsStrokeItem* pageInk(QGraphicsItem* top) {
    if (top->parentItem() || !top->isVisible()) return nullptr;
    return dynamic_cast<GraphicsStrokeItem*>(top);
}

// An empty item group (the selection frame's container between selections).
bool drawsNothing(const QGraphicsItem* top) {
    return top->type() == QGraphicsItemGroup::Type && top->childItems().isEmpty() && !top->isSelected();
}

// Paints a stroke group's outlines as the scene paints them (the group itself draws nothing).
void paintStroke(QPainter* painter, const GraphicsStrokeItem* group, const QTransform& view) {
    for (QGraphicsItem* child : group->childItems()) {  // in stacking order
        if (child->isVisible()) {
            paintItemAlone(painter, child, child->sceneTransform() * view, child->effectiveOpacity());
        }
    }
}

// A region of at most a few rectangles that covers `region`.
void keepSimple(QRegion* region) {
    if (region->rectCount() > 32) *region = region->boundingRect();
}

bool opaqueBrush(const QBrush& brush) { return brush.style() == Qt::SolidPattern && brush.isOpaque(); }

}  // namespace

GraphicsView::GraphicsView(QWidget* parent)
    : QGraphicsView(parent), owner_(this, [this] { endGesture(); }, [this] { withdrawTouch(); }) {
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

    // (SUITE_INK_PICTURE=0 paints every stroke anew, for comparisons.)
    inkPictureOn_ = qgetenv("SUITE_INK_PICTURE") != "0";
    // (SUITE_DIRECT_PAINT=0 sends every paint through the scene, for comparisons.)
    directPaintOn_ = qgetenv("SUITE_DIRECT_PAINT") != "0";
    pictureThreads_ = qBound(1, QThread::idealThreadCount(), kPictureThreadsAtMost);
    inkPictureTimer_ = new QTimer(this);
    inkPictureTimer_->setSingleShot(true);
    inkPictureTimer_->setInterval(kInkPictureDelayMs);
    connect(inkPictureTimer_, &QTimer::timeout, this, [this] {
        if (viewport()->isVisible()) inkPicture(true);
    });
    neighbourTimer_ = new QTimer(this);
    neighbourTimer_->setSingleShot(true);
    connect(neighbourTimer_, &QTimer::timeout, this, &GraphicsView::prepareNeighbours);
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

void GraphicsView::leavePage(GraphicsScene* left) {
    // The pointer that draws lets go with the page: what it has under way ends there
    // as its release would, and the rest of its drag draws nothing on the page shown
    // (its next press does).
    endGesture();
    left->endUnderWay();  // (what the page's own callers began)
}

bool GraphicsView::appendScene(GraphicsScene* scene) {
    if (GraphicsScene* left = graphicsScene(); left && left != scene) leavePage(left);
    directPen_ = QRegion();  // the whole view is painted anew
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
    GraphicsScene* left = graphicsScene();
    if (left && left != scene) leavePage(left);
    directPen_ = QRegion();  // the whole view is painted anew
    setScene(scene);
    scene->syncCanvasPage();
    std::string id = scene->pageId();
    sendCanvasMessage(SwitchCanvas, &id);
    if (left != scene) scene->shownAnew();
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
    forgetInkPicture(victim);
    if (shown) {
        const int n = qBound(0, next, scenes_.size() - 1);
        // The model follows, so that the next stroke lands on the page shown.
        showScene(scenes_[n]);
    }
    delete victim;
    scheduleMemoryTrim();
    return true;
}

void GraphicsView::reportEngineError(int code) {
    if (code == kStrokeLostError && pointerDown()) owner_.letGo();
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

// ---- the page's ink picture ------------------------------------------------

void GraphicsView::setInkPicture(bool on) {
    inkPictureOn_ = on;
    if (!on) {
        inkPictures_.clear();
        inkPictureOrder_.clear();
        readyImage_ = QImage();
    }
    viewport()->update();
}

bool GraphicsView::inkPictureShown() const {
    const GraphicsScene* s = graphicsScene();
    return s && inkPictures_.contains(s) && isCurrent(inkPictures_[s], s);
}

bool GraphicsView::matches(const InkPicture& picture, const GraphicsScene* scene) const {
    return picture.begun && picture.image.size() == viewport()->size() * viewport()->devicePixelRatioF() &&
           picture.revision == scene->inkRevision() && picture.transform == viewportTransform() &&
           picture.drawn <= scene->groups().size();
}

bool GraphicsView::isCurrent(const InkPicture& picture, const GraphicsScene* scene) const {
    return matches(picture, scene) && picture.todo.isEmpty();
}

void GraphicsView::forgetInkPicture(GraphicsScene* scene) {
    inkPictures_.remove(scene);
    inkPictureOrder_.removeAll(scene);
}

int GraphicsView::inkPicturesAtMost() const {
    const qint64 bytes = qMax<qint64>(1, qint64(4) * viewport()->width() * viewport()->height() *
                                             viewport()->devicePixelRatioF() * viewport()->devicePixelRatioF());
    return int(qBound<qint64>(2, kInkPictureBudget / bytes, kInkPicturesAtMost));
}

GraphicsView::InkPicture& GraphicsView::keepInkPicture(const GraphicsScene* scene) {
    const int limit = inkPicturesAtMost();
    inkPictureOrder_.removeAll(scene);
    inkPictureOrder_.append(scene);
    QImage spare;
    while (inkPictureOrder_.size() > limit) spare = inkPictures_.take(inkPictureOrder_.takeFirst()).image;
    InkPicture& picture = inkPictures_[scene];
    // A new page's picture takes over the memory of the one dropped for it, or
    // the memory made ready for it while the board was idle.
    if (picture.image.isNull()) picture.image = !spare.isNull() ? spare : std::exchange(readyImage_, QImage());
    return picture;
}

GraphicsView::InkPicture* GraphicsView::inkPicture(bool now) {
    GraphicsScene* s = graphicsScene();
    if (!s || !inkPictureOn_) return nullptr;
    InkPicture& picture = keepInkPicture(s);
    if (!isCurrent(picture, s)) {
        if (!now) {
            // (The pen adding strokes on top leaves the ink as it is: a pen
            // that keeps drawing does not put the picture off.)
            if (!inkPictureTimer_->isActive() || staleRevision_ != s->inkRevision()) {
                staleRevision_ = s->inkRevision();
                inkPictureTimer_->start();
            }
            return nullptr;
        }
        // (A picture made ahead and not finished is finished, not begun again.)
        if (!matches(picture, s)) beginInkPicture(picture, s);
        continueInkPicture(picture, s);
    }
    if (picture.drawn < s->groups().size()) drawNewStrokes(picture, s);
    return &picture;
}

void GraphicsView::beginInkPicture(InkPicture& picture, GraphicsScene* scene) {
    const qreal ratio = viewport()->devicePixelRatioF();
    const QSize size = viewport()->size() * ratio;
    if (picture.image.size() != size) picture.image = platform::large_image(size, QImage::Format_ARGB32_Premultiplied);
    picture.image.setDevicePixelRatio(ratio);
    picture.image.fill(Qt::transparent);
    picture.todo.clear();
    for (QGraphicsItem* item : scene->items(Qt::AscendingOrder)) {
        if (GraphicsStrokeItem* g = pageInk(item)) picture.todo.append(g);
    }
    picture.begun = true;
    picture.revision = scene->inkRevision();
    picture.transform = viewportTransform();
    picture.drawn = scene->groups().size();
}

bool GraphicsView::continueInkPicture(InkPicture& picture, GraphicsScene* scene, qint64 deadlineMs) {
    // (Every stroke in `todo` is still on the page: taking one off changes the
    // page's ink revision, and a picture whose revision is old is begun afresh.)
    if (deadlineMs < 0 && pictureThreads_ > 1 && picture.todo.size() >= kBandsMinStrokes) {
        QList<GraphicsStrokeItem*> strokes;
        for (GraphicsStrokeItem* g : picture.todo) {
            if (g->scene() == scene && pageInk(g)) strokes.append(g);
        }
        if (drawStrokesInBands(picture.image, strokes, picture.transform, renderHints(), pictureThreads_)) {
            picture.todo.clear();
            return true;
        }
    }
    QPainter painter(&picture.image);
    painter.setRenderHints(renderHints());
    QElapsedTimer clock;
    clock.start();
    int done = 0;
    while (done < picture.todo.size()) {
        GraphicsStrokeItem* g = picture.todo[done++];
        if (g->scene() == scene && pageInk(g)) paintStroke(&painter, g, picture.transform);
        if (deadlineMs >= 0 && done % 8 == 0 && clock.elapsed() >= deadlineMs) break;
    }
    picture.todo.erase(picture.todo.begin(), picture.todo.begin() + done);
    return picture.todo.isEmpty();
}

void GraphicsView::drawNewStrokes(InkPicture& picture, GraphicsScene* scene) {
    // Strokes added since lie on top of all others.
    QPainter painter(&picture.image);
    painter.setRenderHints(renderHints());
    const QList<GraphicsStrokeItem*>& groups = scene->groups();
    for (int i = picture.drawn; i < groups.size(); ++i) {
        if (groups[i]->scene() == scene && pageInk(groups[i])) paintStroke(&painter, groups[i], picture.transform);
    }
    picture.revision = scene->inkRevision();
    picture.drawn = groups.size();
}

void GraphicsView::prepareNeighbours() {
    GraphicsScene* shown = graphicsScene();
    if (!shown || !inkPictureOn_ || !viewport()->isVisible()) return;
    // (Paints only note their time: the timer is not started again at each one.)
    const qint64 sincePaint = lastPaint_.isValid() ? lastPaint_.elapsed() : kNeighbourDelayMs;
    if (sincePaint < kNeighbourDelayMs) {
        neighbourTimer_->start(int(kNeighbourDelayMs - sincePaint));
        return;
    }
    if (owner_.owner() != Pointer::None || touchDrawing_ || !idle_) {
        neighbourTimer_->start(kNeighbourDelayMs);
        return;
    }
    const int at = scenes_.indexOf(shown);
    for (int index : {at + 1, at - 1}) {
        GraphicsScene* s = sceneAt(index);
        // A page of another size would be shown with another transform.
        if (!s || s->groups().size() < kNeighbourMinStrokes || s->sceneRect() != shown->sceneRect()) continue;
        if (inkPictures_.contains(s) && isCurrent(inkPictures_[s], s)) continue;
        keepInkPicture(s);
        keepInkPicture(shown);  // the shown page's picture stays the newest
        if (!inkPictures_.contains(s)) return;  // no room for a neighbour
        InkPicture& picture = inkPictures_[s];
        if (!matches(picture, s)) beginInkPicture(picture, s);
        if (!continueInkPicture(picture, s, kNeighbourSliceMs) || index == at + 1) {
            neighbourTimer_->start(1);  // the rest, or the other neighbour, after the events waiting
            return;
        }
    }
    readyPictureMemory();
}

// A tap on a page further off draws its picture at once, and in memory new to
// the process that took 10 to 20 ms more (the kernel's fresh pages). While
// there is room for another picture and a page of ink has none, the memory for
// it is made ready here while the board is idle, a slice of rows at a time.
void GraphicsView::readyPictureMemory() {
    GraphicsScene* shown = graphicsScene();
    if (!shown) return;
    if (readyImage_.isNull()) {
        if (inkPictures_.size() >= inkPicturesAtMost()) return;
        const bool wanted = std::any_of(scenes_.begin(), scenes_.end(), [&](GraphicsScene* s) {
            return s != shown && s->groups().size() >= kNeighbourMinStrokes && !inkPictures_.contains(s) &&
                   s->sceneRect() == shown->sceneRect();
        });
        if (!wanted) return;
        readyImage_ = platform::large_image(viewport()->size() * viewport()->devicePixelRatioF(),
                                            QImage::Format_ARGB32_Premultiplied);
        readyRows_ = 0;
    }
    const int rows = qMin(readyImage_.height() - readyRows_, kReadyRowsPerSlice);
    if (rows <= 0) return;
    std::memset(readyImage_.bits() + qsizetype(readyRows_) * readyImage_.bytesPerLine(), 0,
                size_t(rows) * size_t(readyImage_.bytesPerLine()));
    readyRows_ += rows;
    if (readyRows_ < readyImage_.height()) neighbourTimer_->start(1);
}

bool GraphicsView::paintDirectly(const QRegion& region) {
    GraphicsScene* s = graphicsScene();
    if (!s || !inkPictureOn_ || !directPaintOn_) return false;
    // A paint of the whole view goes through the scene, which notes where it
    // painted each item (and so forgets the places direct paints used).
    if ((QRegion(viewport()->rect()) - region).isEmpty()) return false;
    if (backgroundBrush().style() != Qt::NoBrush || foregroundBrush().style() != Qt::NoBrush ||
        s->foregroundBrush().style() != Qt::NoBrush || !opaqueBrush(s->backgroundBrush()) ||
        !s->showsOnlyInkAndPen()) {
        return false;
    }
    const InkPicture* picture = nullptr;
    if (!s->groups().isEmpty() && !(picture = inkPicture(false))) return false;

    // (Rectangle by rectangle: an area asked for can lie far from the rest.)
    QPainter painter(viewport());
    painter.setRenderHints(renderHints());
    const QColor background = s->backgroundBrush().color();
    for (const QRect& r : region) painter.fillRect(r, background);
    if (picture) {
        const qreal ratio = picture->image.devicePixelRatio();
        for (const QRect& r : region) {
            painter.drawImage(QRectF(r), picture->image, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
        }
    }
    s->pen()->paint(&painter, viewportTransform(), region, &directPen_);
    keepSimple(&directPen_);
    ++directPaints_;
    return true;
}

void GraphicsView::inkChangedOn(const GraphicsScene* scene, const QRectF& where) {
    if (scene != graphicsScene()) return;
    // The scene paints again where it last painted a stroke that changes or
    // leaves; strokes laid from the picture it never painted there, and their
    // antialiased edge reaches past the whole pixels of their bounds: the area
    // the change names (where the strokes were and are) is painted again, edge
    // and all.
    if (!where.isNull()) viewport()->update(viewportTransform().mapRect(where).toAlignedRect().adjusted(-2, -2, 2, 2));
}

void GraphicsView::penInkLeft() {
    if (directPen_.isEmpty()) return;
    // The stroke's pieces go (it ended, or was cancelled), and the scene does not
    // know where they were painted: those places are painted once more.
    viewport()->update(directPen_);
    directPen_ = QRegion();
}

void GraphicsView::drawItems(QPainter* painter, int numItems, QGraphicsItem* items[],
                             const QStyleOptionGraphicsItem options[]) {
    if (!graphicsScene() || !inkPictureOn_) {
        drawInStackingOrder(painter, numItems, items, options);
        return;
    }
    std::vector<QGraphicsItem*> rest;
    std::vector<QStyleOptionGraphicsItem> restOptions;
    bool ink = false;
    const double inkZ = ToolState::instance()->strokeZ();
    for (int i = 0; i < numItems; ++i) {
        if (!items[i]->isVisible()) continue;  // (the view's lookup may hand over hidden strokes)
        QGraphicsItem* top = items[i]->topLevelItem();
        if (pageInk(top)) {
            ink = true;
            continue;
        }
        if (top->zValue() <= inkZ && !drawsNothing(top)) {
            // Something at or below the ink's level: the page is painted item by item.
            drawInStackingOrder(painter, numItems, items, options);
            return;
        }
        rest.push_back(items[i]);
        restOptions.push_back(options[i]);
    }
    if (ink) {
        // A paint of the whole view costs as much as drawing the picture afresh.
        const bool whole = (QRegion(viewport()->rect()) - paintRegion_).isEmpty();
        const InkPicture* picture = inkPicture(whole);
        if (!picture) {
            drawInStackingOrder(painter, numItems, items, options);
            return;
        }
        painter->save();
        painter->setWorldTransform(QTransform());
        painter->setOpacity(1.0);
        painter->drawImage(QPointF(0, 0), picture->image);
        painter->restore();
    }
    if (!rest.empty()) drawInStackingOrder(painter, static_cast<int>(rest.size()), rest.data(), restOptions.data());
}

void GraphicsView::drawInStackingOrder(QPainter* painter, int numItems, QGraphicsItem* items[],
                                       const QStyleOptionGraphicsItem options[]) {
    // The scene's lookup of the whole view hands the items over in the order
    // they joined the page (its list of items, without an index), not in their
    // stacking order: top-level items stack by z, then by that order.
    const auto below = [&](int a, int b) {
        return items[a]->topLevelItem()->zValue() < items[b]->topLevelItem()->zValue();
    };
    std::vector<int> order(static_cast<std::size_t>(numItems));
    std::iota(order.begin(), order.end(), 0);
    if (std::is_sorted(order.begin(), order.end(), below)) {
        QGraphicsView::drawItems(painter, numItems, items, options);
        return;
    }
    std::stable_sort(order.begin(), order.end(), below);
    std::vector<QGraphicsItem*> sorted;
    std::vector<QStyleOptionGraphicsItem> sortedOptions;
    sorted.reserve(order.size());
    sortedOptions.reserve(order.size());
    for (int i : order) {
        sorted.push_back(items[i]);
        sortedOptions.push_back(options[i]);
    }
    QGraphicsView::drawItems(painter, numItems, sorted.data(), sortedOptions.data());
}

// ---- mouse and pen ---------------------------------------------------------

void GraphicsView::endGesture() {
    ToolState* ts = ToolState::instance();
    const bool down = pointerDown();
    owner_.letGo();
    if (!down && !touchDrawing_ && idle_ && !ts->isBusy()) return;
    touchDrawing_ = false;
    if (!idle_) {
        idle_ = true;
        recognizer_.reset();
        viewport()->setCursor(savedCursor_);
    }
    if (GraphicsScene* s = graphicsScene()) s->endUnderWay();
    ts->setBusy(false);
}

void GraphicsView::withdrawTouch() {
    // The finger's stroke goes from the page and the vector model; an eraser stroke
    // keeps what it cut, as a step of its own (as when a second finger comes).
    if (touchDrawing_) {
        if (GraphicsScene* s = graphicsScene()) s->cancelStroke();
        touchDrawing_ = false;
    }
    endGesture();
}

void GraphicsView::hideEvent(QHideEvent* event) {
    // No release reaches a view that is not shown.
    endGesture();
    QGraphicsView::hideEvent(event);
}

bool GraphicsView::pointerDown() const {
    return owner_.owner() == Pointer::Mouse || owner_.owner() == Pointer::Pen;
}

bool GraphicsView::pointerPress(Pointer pointer, QMouseEvent* event) {
    emit triggered(this);
    // Down already with no other button held: the last press's release never came.
    if (owner_.owner() == pointer && !(event->buttons() & ~event->button())) endGesture();
    if (!owner_.press(pointer)) return false;
    if (GraphicsScene* s = graphicsScene()) s->pressAt(mapToScene(event->pos()), 0);
    return true;
}

bool GraphicsView::pointerMove(Pointer pointer, QMouseEvent* event) {
    if (owner_.owner() == Pointer::None) return true;  // a hover: the framework's alone
    if (!owner_.owns(pointer)) return false;
    if (event->buttons() == Qt::NoButton) {
        // The button went up where the view did not see it.
        endGesture();
        return true;
    }
    viewport()->setCursor(savedCursor_);
    const QPointF p = clampToLimit(event->localPos());
    if (GraphicsScene* s = graphicsScene()) s->moveAt(mapToScene(p.toPoint()), 0);
    return true;
}

bool GraphicsView::pointerRelease(Pointer pointer, QMouseEvent* event) {
    if (owner_.owner() == Pointer::None) return true;
    if (!owner_.owns(pointer)) return false;
    owner_.lift();
    const QPointF p = clampToLimit(event->localPos());
    if (GraphicsScene* s = graphicsScene()) s->releaseAt(mapToScene(p.toPoint()), 0);
    return true;
}

// Only the mouse's own events: one Qt made of a pen's or a finger's elsewhere is
// no pointer of this view's (a press of it only announces the view).
void GraphicsView::mousePressEvent(QMouseEvent* event) {
    if (event->source() != Qt::MouseEventNotSynthesized) emit triggered(this);
    else if (pointerPress(Pointer::Mouse, event)) QGraphicsView::mousePressEvent(event);
}

void GraphicsView::mouseDoubleClickEvent(QMouseEvent* event) {
    // (The framework's handling hands the items a double-click as a press.)
    if (event->source() != Qt::MouseEventNotSynthesized) emit triggered(this);
    else if (pointerPress(Pointer::Mouse, event)) QGraphicsView::mouseDoubleClickEvent(event);
}

void GraphicsView::mouseMoveEvent(QMouseEvent* event) {
    if (event->source() == Qt::MouseEventNotSynthesized && pointerMove(Pointer::Mouse, event))
        QGraphicsView::mouseMoveEvent(event);
}

void GraphicsView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->source() == Qt::MouseEventNotSynthesized && pointerRelease(Pointer::Mouse, event))
        QGraphicsView::mouseReleaseEvent(event);
}

void GraphicsView::penEvent(QTabletEvent* event) {
    event->accept();
    // Only the tip draws: a side button's press or release, in the air or during a
    // stroke, is none of the pen's, and the framework sees the tip alone held.
    const bool tip = event->button() == Qt::LeftButton;
    if (event->type() != QEvent::TabletMove && !tip) return;
    const QEvent::Type type = event->type() == QEvent::TabletPress     ? QEvent::MouseButtonPress
                              : event->type() == QEvent::TabletRelease ? QEvent::MouseButtonRelease
                                                                       : QEvent::MouseMove;
    const Qt::MouseButtons held = event->buttons() & Qt::LeftButton;
    // The framework's item handling gets the pen as a mouse; a hover only where
    // the mouse's would reach it.
    QMouseEvent mouse(type, event->posF(), viewport()->mapTo(window(), event->pos()), event->globalPosF(),
                      tip ? Qt::LeftButton : Qt::NoButton, held, event->modifiers(),
                      Qt::MouseEventSynthesizedByApplication);
    mouse.setTimestamp(event->timestamp());
    switch (type) {
        case QEvent::MouseButtonPress:
            if (pointerPress(Pointer::Pen, &mouse)) QGraphicsView::mousePressEvent(&mouse);
            break;
        case QEvent::MouseButtonRelease:
            if (pointerRelease(Pointer::Pen, &mouse)) QGraphicsView::mouseReleaseEvent(&mouse);
            break;
        default:
            if (pointerMove(Pointer::Pen, &mouse) && (held || viewport()->hasMouseTracking()))
                QGraphicsView::mouseMoveEvent(&mouse);
            break;
    }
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
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            penEvent(static_cast<QTabletEvent*>(event));
            return true;
        case QEvent::Paint: {
            paintRegion_ = static_cast<QPaintEvent*>(event)->region();
            lastPaint_.start();
            if (!neighbourTimer_->isActive()) neighbourTimer_->start(kNeighbourDelayMs);
            // Over an opaque page the widget's own fill before each paint is wasted;
            // and a page of one colour needs no cached background: the view made
            // the screen-sized cache anew at every page switch, as fresh memory
            // at the first ones, where filling the area asked for costs no more.
            const GraphicsScene* s = graphicsScene();
            const bool opaque = s && backgroundBrush().style() == Qt::NoBrush && opaqueBrush(s->backgroundBrush());
            if (opaque != viewport()->testAttribute(Qt::WA_OpaquePaintEvent)) {
                viewport()->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
                setCacheMode(opaque ? QGraphicsView::CacheNone : QGraphicsView::CacheBackground);
                if (!opaque) viewport()->update();  // this paint was not filled first: all again
            }
            if (paintDirectly(paintRegion_)) return true;
            bool done;
            if (paintRegion_.rectCount() > 1) {
                // The view looks up the items of an area of several rectangles
                // through a path, testing every candidate's outline against it;
                // one rectangle around them is looked up far more cheaply. The
                // paint stays clipped to the area asked for.
                QPaintEvent bounded(paintRegion_.boundingRect());
                done = QGraphicsView::viewportEvent(&bounded);
            } else {
                done = QGraphicsView::viewportEvent(event);
            }
            // The scene noted where it painted every item it found here.
            directPen_ -= paintRegion_;
            return done;
        }
        default: return QGraphicsView::viewportEvent(event);
    }
}

void GraphicsView::handleTouch(QTouchEvent* event) {
    // A touch sequence is one pointer, however many fingers: one that lands while
    // the mouse or the pen owns the page, or while the pen is near (a palm), neither
    // draws nor makes a gesture; nor does the rest of one the pen came down over.
    const bool ends = event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel;
    if (event->type() == QEvent::TouchBegin) {
        // A new sequence while the last one is still under way: that one's end never came.
        if (!idle_ || touchDrawing_ || owner_.owner() == Pointer::Finger) endGesture();
        if (!owner_.press(Pointer::Finger)) return;
    } else if (!owner_.owns(Pointer::Finger)) {
        return;  // (a sequence refused, or ended without its lift)
    }
    if (ends) owner_.lift();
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
