#include "board/scene/graphics_scene.h"

#include <algorithm>
#include <cmath>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QBrush>
#include <QCoreApplication>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTimer>

#include "board/canvas/canvas_message.h"
#include "board/canvas/spirits.h"
#include "board/scene/board_link.h"
#include "board/scene/graphics_view.h"
#include "board/scene/path_item.h"
#include "board/scene/pen_layer.h"
#include "board/scene/scene_tools.h"
#include "board/scene/stroke_item.h"
#include "board/scene/tool_state.h"
#include "board/scene/transform_controller.h"
#include "board/scene/undo_manager.h"
#include "common/cm_string.h"
#include "common/qt/path_clip.h"

using VirtualCanvas::CStrokeSpirit;

namespace {

constexpr int kHoldMs = 50;
constexpr int kMergeLimit = 100;   // from this many pieces on a stroke is not merged
constexpr double kEraserStep = 5.0;
// The eraser's rounded corners cut as polygons within a quarter pixel of the curve.
constexpr double kCornerFlattening = 0.25;
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 10.0;
constexpr float kHoldState = 2.0f;
constexpr int kFountainPen = 4;

VirtualCanvas::CRectF canvasRectOf(const QRectF& r) {
    return VirtualCanvas::CRectF(static_cast<float>(r.x()), static_cast<float>(r.y()),
                                 static_cast<float>(r.x() + r.width()), static_cast<float>(r.y() + r.height()));
}

// The painter path of one graph of a spirit; empty for kinds not drawn.
QPainterPath graphPath(const VirtualCanvas::CGraphList& graphs, std::size_t i) {
    using namespace VirtualCanvas;
    QPainterPath path;
    switch (graphs.kindAt(i)) {
        case Ellipse: {
            const auto* e = static_cast<const CEllipseF*>(graphs.at(i));
            path.addEllipse(QRectF(e->cx - e->rx, e->cy - e->ry, 2 * e->rx, 2 * e->ry));
            break;
        }
        case Curve: {
            const auto* c = static_cast<const CCurveF*>(graphs.at(i));
            if (c->points.empty()) break;
            path.setFillRule(Qt::WindingFill);
            path.moveTo(c->points.front().x, c->points.front().y);
            for (std::size_t k = 1; k < c->points.size(); ++k) path.lineTo(c->points[k].x, c->points[k].y);
            break;
        }
        case Rect: {
            const auto* r = static_cast<const CRectF*>(graphs.at(i));
            path.addRect(QRectF(r->x1, r->y1, r->x2 - r->x1, r->y2 - r->y1));
            break;
        }
        default: break;
    }
    return path;
}

constexpr int kTrimDelayMs = 200;

bool usageEnabled() { return ToolState::instance()->text() == QLatin1String("folioboard"); }

}  // namespace

void scheduleMemoryTrim() {
#ifdef __GLIBC__
    static bool scheduled = false;
    if (scheduled || !QCoreApplication::instance()) return;
    scheduled = true;
    QTimer::singleShot(kTrimDelayMs, QCoreApplication::instance(), [] {
        scheduled = false;
        malloc_trim(0);
    });
#endif
}

QPainterPath roundedEraserPath(const QRectF& rect) {
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    QPainterPath p;
    p.setFillRule(Qt::WindingFill);
    p.moveTo(x, y + h / 10);
    p.quadTo(x, y, x + w / 10, y);
    p.lineTo(x + 9 * w / 10, y);
    p.quadTo(x + w, y, x + w, y + h / 10);
    p.lineTo(x + w, y + 9 * h / 10);
    p.quadTo(x + w, y + h, x + 9 * w / 10, y + h);
    p.lineTo(x + w / 10, y + h);
    p.quadTo(x, y + h, x, y + 0.9 * h);
    p.lineTo(x, y + h / 10);
    return p;
}

GraphicsScene::GraphicsScene(double x, double y, double width, double height, QObject* parent)
    : QGraphicsScene(parent) {
    sceneTools_ = new SceneTools(this);
    inkChanged();
    // Above the finished strokes, below the tools.
    pen_ = std::make_unique<PenLayer>(this, ToolState::instance()->strokeZ() + 0.5);
    setCanvasRect(x, y, width, height, false);  // the vector page comes when the page is shown
    setUp();
}

void GraphicsScene::setUp() {
    holdTimer_ = new QTimer;
    holdTimer_->setSingleShot(false);
    holdTimer_->setInterval(kHoldMs);
    connect(holdTimer_, &QTimer::timeout, this, &GraphicsScene::onTimeout);

    QGraphicsItem* tools[] = {sceneTools_->eraserItem(), sceneTools_->selectItem(),
                              sceneTools_->transformController()};
    for (QGraphicsItem* item : tools) {
        if (item->scene() != this) addItem(item);
    }
    sceneTools_->eraserItem()->deactivate();
    sceneTools_->selectItem()->deactivate();
    sceneTools_->transformController()->deactivate();

    setItemIndexMethod(QGraphicsScene::NoIndex);
    panOffset_ = QPointF();
    groups_.clear();
    forgetStrokeBounds();
    setBackgroundBrush(QBrush(ToolState::instance()->background(), Qt::SolidPattern));
    keptCommands_.clear();
    pinchItems_.clear();
}

GraphicsScene::~GraphicsScene() {
    holdTimer_->stop();
    delete holdTimer_;
    pen_.reset();
    deleteUntakenRecords();
    // Groups that an undo or a clear took off the page belong to nobody else.
    for (GraphicsStrokeItem* g : ownGroups_) {
        if (!g->scene()) delete g;
    }
    ownGroups_.clear();
    delete sceneTools_;
    sceneTools_ = nullptr;
    dropCommands();
}

void GraphicsScene::dropCommands() {
    for (const auto& c : keptCommands_) {
        c->setObsolete(true);
        UndoManager::instance()->removeCommand(c);
    }
    keptCommands_.clear();
}

void GraphicsScene::deleteUntakenRecords() {
    qDeleteAll(eraseRecords_);
    eraseRecords_.clear();
}

void GraphicsScene::sendUsage(const char* eventId, const std::string& ext) {
    if (usageEnabled()) sendUsageEvent(eventId, ext);
}

void GraphicsScene::keepCommand(const std::shared_ptr<QUndoCommand>& command) { keptCommands_.push_back(command); }

void GraphicsScene::releaseCommand(const std::shared_ptr<QUndoCommand>& command) {
    const auto kept = std::find(keptCommands_.begin(), keptCommands_.end(), command);
    if (kept == keptCommands_.end()) return;
    keptCommands_.erase(kept);
    const auto* released = dynamic_cast<const UndoRedo::PageCommand*>(command.get());
    if (!released) return;
    QSet<GraphicsStrokeItem*> gone;
    for (GraphicsStrokeItem* g : released->strokeGroups()) {
        if (!g->scene() && ownGroups_.contains(g)) gone.insert(g);
    }
    if (gone.isEmpty()) return;
    for (const auto& c : keptCommands_) {
        if (const auto* other = dynamic_cast<const UndoRedo::PageCommand*>(c.get())) {
            for (GraphicsStrokeItem* g : other->strokeGroups()) gone.remove(g);
        }
    }
    // Whatever the gesture, the selection or an eraser stroke under way still
    // holds stays.
    for (GraphicsStrokeItem* g : pinchItems_) gone.remove(g);
    for (const EraseRecord* r : eraseRecords_) gone.remove(static_cast<GraphicsStrokeItem*>(r->group));
    for (GraphicsStrokeItem* g : sceneTools_->transformController()->selectedGroups()) gone.remove(g);
    if (gone.isEmpty()) return;
    // In the command's order, mostly the order the strokes were drawn in, which
    // is the order the vector page looks for their spirits in.
    for (GraphicsStrokeItem* g : released->strokeGroups()) {
        if (!gone.remove(g)) continue;
        ownGroups_.remove(g);
        releaseSpirit(g);
        delete g;
    }
    scheduleMemoryTrim();
}

void GraphicsScene::releaseSpirit(const GraphicsStrokeItem* group) {
    // Its vector page may not be the one shown: the page is named.
    if (group->spiritId().empty() || pageId_.empty()) return;
    std::string id = group->spiritId();
    sendCanvasMessage(RemoveSpirit, &id, &pageId_);
}

void GraphicsScene::pushKept(const std::shared_ptr<QUndoCommand>& command) {
    // Kept before the push: the push may let go of the oldest step, and what that
    // step alone held is freed unless a kept command still names it.
    keptCommands_.push_back(command);
    UndoManager::instance()->push(command);
}

// ---- input ---------------------------------------------------------------

void GraphicsScene::pressAt(const QPointF& point, int /*touchId*/) {
    ToolState* ts = ToolState::instance();
    if (ts->isBusy()) return;
    pointCounter_ = 0;
    spiritId_.clear();
    pen_->forgetStroke();
    lastPoint_ = point;
    switch (ts->tool()) {
        case ToolMode::Pen:
            ts->setBusy(true);
            sendStrokePoint(point, false, PenPoint, 0.0f);
            pen_->startAhead(point);
            showInkAhead(point);
            break;
        case ToolMode::Select:
            sceneTools_->selectItem()->setStartPoint(point);
            sceneTools_->selectItem()->setEndPoint(point);
            break;
        case ToolMode::Eraser: startEraserStroke(point); break;
        case ToolMode::Transform: {
            ItemTransformController* frame = sceneTools_->transformController();
            if (frame->frameRect().contains(point)) return;  // the frame takes the press itself
            frame->deactivate();
            sceneTools_->selectItem()->setStartPoint(point);
            sceneTools_->selectItem()->setEndPoint(point);
            ts->setTool(ToolMode::Select);
            break;
        }
        default: break;
    }
}

void GraphicsScene::moveAt(const QPointF& point, int /*touchId*/) {
    switch (ToolState::instance()->tool()) {
        case ToolMode::Pen:
            // Every move restarts the hold countdown.
            if (holdTimer_->isActive()) holdTimer_->stop();
            pendingPoint_ = point;
            pending_ = true;
            holdTimer_->start();
            sendStrokePoint(point, false, PenPoint, 0.0f);
            showInkAhead(point);
            break;
        case ToolMode::Select:
            // (A band ends with its page: moves on the page shown next draw none.)
            if (sceneTools_->selectItem()->isActive()) sceneTools_->selectItem()->dragTo(point);
            lastPoint_ = point;
            break;
        case ToolMode::Eraser: {
            // The eraser, still down, came to this page: a stroke of its own starts here.
            if (!eraserStroke_) {
                startEraserStroke(point);
                break;
            }
            // The picture follows every motion; one closer than 5 to the press erases nothing.
            sceneTools_->eraserItem()->centreOn(point);
            if (QLineF(lastPoint_, point).length() < kEraserStep) return;
            eraseAt(point, false);
            break;
        }
        default: lastPoint_ = point; break;
    }
}

void GraphicsScene::releaseAt(const QPointF& point, int /*touchId*/) {
    ToolState* ts = ToolState::instance();
    switch (ts->tool()) {
        case ToolMode::Pen:
            pending_ = false;
            holdTimer_->stop();
            // (A pen lifted on a page it came to without drawing there ends nothing.)
            if (penStroke_) finishStroke(point);
            ts->setBusy(false);
            break;
        case ToolMode::Select: {
            GraphicsSelectItem* band = sceneTools_->selectItem();
            if (!band->isActive()) break;  // no band under way on this page
            band->dragTo(point);
            QList<GraphicsStrokeItem*> hit;
            for (GraphicsStrokeItem* g : groups_) {
                if (band->collidesWithItem(g, Qt::IntersectsItemShape)) hit.append(g);
            }
            band->deactivate();
            if (hit.isEmpty()) return;
            sceneTools_->transformController()->selectGroups(hit);
            break;
        }
        case ToolMode::Eraser:
            // (An eraser lifted on a page it came to without moving there ends nothing.)
            endEraserStroke();
            sceneTools_->eraserItem()->deactivate();
            ts->setBusy(false);
            break;
        default: break;
    }
    spiritId_.clear();
}

void GraphicsScene::onTimeout() {
    if (pending_) {
        const bool reached = sendStrokePoint(pendingPoint_, false, PenPoint, kHoldState);
        holdTimer_->stop();
        // The outline now reaches the pen, as a rule. Not on a stroke's first
        // curve (the press and one point far off: the motions of a fast stroke
        // came as one), which ends halfway, nor when the engine answered
        // nothing: there the segment stays under the pen until the next point.
        if (reached) withdrawInkAhead();
    }
}

// ---- ink ahead of the outline -----------------------------------------------

void GraphicsScene::showInkAhead(const QPointF& newest) {
    const ToolState* ts = ToolState::instance();
    pen_->showAhead(newest, ts->penColour(), ts->penWidth());
}

void GraphicsScene::withdrawInkAhead() { pen_->withdrawAhead(); }

void GraphicsScene::endUnderWay() {
    // A hold would resend a point of this page to the page the model now draws on.
    pending_ = false;
    holdTimer_->stop();
    // Ended, not dropped: what the teacher drew or erased here stays, in a step
    // that is stored and undone like any other.
    if (penStroke_) finishStroke(penAt_);
    endEraserStroke();
    endPinch(pinchCentre_);
    endPan();
    // A rubber band ends hidden, selecting nothing.
    if (sceneTools_->selectItem()->isActive()) sceneTools_->selectItem()->deactivate();
    // (A stroke group takes its children's events: the child pressed holds the pointer.)
    QGraphicsItem* grabber = mouseGrabberItem();
    ItemTransformController* frame = sceneTools_->transformController();
    if (grabber && grabber == frame) frame->endDrag();
    for (QGraphicsItem* item = grabber; item; item = item->parentItem()) {
        if (auto* group = dynamic_cast<GraphicsStrokeItem*>(item)) {
            group->endDrag();
            break;
        }
    }
    pen_->leave();
}

void GraphicsScene::shownAnew() {
    applyTool();
    sceneTools_->transformController()->dropSelection();
}

const InkAheadItem* GraphicsScene::inkAhead() const { return pen_->inkAhead(); }

QGraphicsItem* GraphicsScene::penLayer() const { return pen_->item(); }

QGraphicsItem* GraphicsScene::penPiecesLayer() const { return pen_->piecesItem(); }

const std::vector<QGraphicsItem*>& GraphicsScene::penPieces() const { return pen_->pieces(); }

const QList<GraphicsPathItem*>& GraphicsScene::strokeItems() const { return pen_->strokePieces(); }

const QList<GraphicsPathItem*>& GraphicsScene::tailItems() const { return pen_->provisionalPieces(); }

// ---- pen -----------------------------------------------------------------

bool GraphicsScene::sendStrokePoint(const QPointF& point, bool last, int messageType, float state) {
    ToolState* ts = ToolState::instance();
    if (!penStroke_) {
        // The stroke's first sample here, whether at a press or after a page
        // change with the pen down (or a pen taken during a drag): a spirit of
        // its own, ids from 0 as the engine expects at a stroke's start, and
        // no tool change until it ends.
        pointCounter_ = 0;
        spiritId_.clear();
        ts->setBusy(true);
    }
    InkPoint p;
    p.x = static_cast<float>(point.x());
    p.y = static_cast<float>(point.y());
    p.w = state;
    p.time = boardClock().now_ms();
    p.id = pointCounter_++;
    penStroke_ = true;
    penAt_ = point;
    const std::string remembered = spiritId_;
    bool lastFlag = last;
    auto* spirit = static_cast<CStrokeSpirit*>(sendCanvasMessage(messageType, &p, &lastFlag, &spiritId_));
    if (!spirit) {
        if (GraphicsView* view = ts->view()) view->reportEngineError(boardFacade().lastError());
        return false;
    }
    if (spiritId_.empty()) spiritId_ = spirit->id();

    bool reached = false;
    const VirtualCanvas::CGraphList& graphs = spirit->graphs();
    for (std::size_t i = 0; i < graphs.size(); ++i) {
        const int kind = graphs.kindAt(i);
        if (kind != VirtualCanvas::Ellipse && kind != VirtualCanvas::Curve && kind != VirtualCanvas::Rect) continue;
        // With the fountain pen only the first curve of an answer stays in
        // the stroke while drawing; the others are shown until it ends.
        const bool tail = kind == VirtualCanvas::Curve && ts->brushType() == kFountainPen && i != 0 &&
                          !last && state != kHoldState && pointCounter_ >= 4;
        const QPainterPath path = graphPath(graphs, i);
        // (Looked at for a hold only: a nib's answer runs to thousands of points.)
        if (state == kHoldState && !reached) reached = path.contains(point);
        pen_->addPiece(path, tail);
    }
    // A returned id equal to the one sent marks a spirit made for this point
    // alone; any other is the page's stored stroke.
    if (!remembered.empty() && remembered == spirit->id()) delete spirit;
    return reached;
}

void GraphicsScene::finishStroke(const QPointF& point) {
    pending_ = false;
    holdTimer_->stop();
    sendStrokePoint(point, true, PenPoint, 0.0f);
    withdrawInkAhead();
    auto* group = new GraphicsStrokeItem;
    group->setType(GraphicsStrokeItem::Type);
    group->setSpiritId(spiritId_);
    ownGroups_.insert(group);
    const QList<GraphicsPathItem*> pieces = pen_->takeStroke();
    if (pieces.size() >= kMergeLimit) {
        for (GraphicsPathItem* piece : pieces) {
            piece->setOutline(piece->path());  // (a finished stroke's: kept compact)
            group->addToGroup(piece);
        }
    } else {
        // United in pairs, then the pairs in pairs: each step's outlines stay
        // small, where uniting piece after piece into one growing outline
        // costs the square of the pieces.
        QList<QPainterPath> outlines;
        for (GraphicsPathItem* piece : pieces) outlines.append(piece->path());
        qDeleteAll(pieces);
        while (outlines.size() > 1) {
            QList<QPainterPath> next;
            for (int i = 0; i + 1 < outlines.size(); i += 2) next.append(outlines[i].united(outlines[i + 1]));
            if (outlines.size() % 2) next.append(outlines.back());
            outlines.swap(next);
        }
        QPainterPath united;
        united.setFillRule(Qt::WindingFill);
        if (!outlines.isEmpty()) united = united.united(outlines.front());
        auto* merged = new GraphicsPathItem;
        merged->setOutline(united);
        group->addToGroup(merged);
    }
    pushKept(std::make_shared<UndoRedo::ItemGroupAddCommand>(group, this));
    penStroke_ = false;
    spiritId_.clear();

    const ToolState* ts = ToolState::instance();
    const QColor c = ts->penColour();
    sendUsage("00000002", cm_format_string("{\"info\":{\"penid\":\"%d\",\"color\":\"#%02x%02x%02x\",\"widthid\":\"%d\"}}",
                                           ts->penKind(), c.red(), c.green(), c.blue(), ts->widthIndex()));
}

void GraphicsScene::cancelStroke() {
    // An eraser stroke keeps what it cut as a step of its own: no release follows.
    endEraserStroke();
    holdTimer_->stop();
    pending_ = false;
    withdrawInkAhead();
    pen_->dropStroke();  // the provisional pieces too
    penStroke_ = false;
    sendCanvasMessage(RemoveSpirit, &spiritId_);
    spiritId_.clear();
    ToolState::instance()->setBusy(false);
}

// ---- eraser --------------------------------------------------------------

void GraphicsScene::startEraserStroke(const QPointF& point) {
    ToolState::instance()->setBusy(true);
    deleteUntakenRecords();
    eraserStroke_ = true;
    pointCounter_ = 0;
    spiritId_.clear();
    lastPoint_ = point;
    GraphicsEraserItem* eraser = sceneTools_->eraserItem();
    eraser->centreOn(point);
    eraser->activate();
    eraseAt(point, false);
}

void GraphicsScene::endEraserStroke() {
    if (!eraserStroke_) return;
    eraserStroke_ = false;
    sceneTools_->eraserItem()->deactivate();
    if (!eraseRecords_.isEmpty()) {
        pushKept(std::make_shared<UndoRedo::ItemEraseCommand>(this, eraseRecords_));
        eraseRecords_.clear();  // the command owns them now
    }
    spiritId_.clear();
    sendUsage("00000003", cm_format_string("{\"info\":{\"eraserid\":\"%d\"}}", ToolState::instance()->eraserIndex()));
}

void GraphicsScene::eraseAt(const QPointF& point, bool last) {
    InkPoint p;
    p.x = static_cast<float>(point.x());
    p.y = static_cast<float>(point.y());
    p.w = 0.0f;
    p.time = boardClock().now_ms();
    p.id = pointCounter_++;
    const std::string remembered = spiritId_;
    bool lastFlag = last;
    auto* spirit = static_cast<CStrokeSpirit*>(sendCanvasMessage(ErasePoint, &p, &lastFlag, &spiritId_));
    if (!spirit) return;
    if (spiritId_.empty()) spiritId_ = spirit->id();

    // The motion's shapes (the eraser where it was, the band to where it is and the
    // eraser there) cut as one area: each outline they meet is cut once.
    std::vector<QPolygonF> shapes;
    const VirtualCanvas::CGraphList& graphs = spirit->graphs();
    for (std::size_t i = 0; i < graphs.size(); ++i) {
        if (graphs.kindAt(i) == VirtualCanvas::Curve) {
            const auto* c = static_cast<const VirtualCanvas::CCurveF*>(graphs.at(i));
            QPolygonF band;
            for (const auto& pt : c->points) band << QPointF(pt.x, pt.y);
            shapes.push_back(band);
        } else if (graphs.kindAt(i) == VirtualCanvas::Rect) {
            const auto* r = static_cast<const VirtualCanvas::CRectF*>(graphs.at(i));
            const QRectF rect(r->x1, r->y1, r->x2 - r->x1, r->y2 - r->y1);
            for (const QPolygonF& ring : pathclip::flatten(roundedEraserPath(rect), kCornerFlattening)) {
                shapes.push_back(ring);
            }
        }
    }
    // Shapes the clipper cannot take cut nothing (pathclip logs it).
    const std::optional<QPainterPath> eraser = pathclip::unite(shapes);
    if (eraser && !eraser->isEmpty()) eraseHitItems(strokesMeeting(*eraser), *eraser);
    // Same rule as the pen: only a spirit made for this point is ours.
    if (!remembered.empty() && remembered == spirit->id()) delete spirit;
}

QList<GraphicsStrokeItem*> GraphicsScene::strokesMeeting(const QPainterPath& area, bool exhaustive) {
    QList<GraphicsStrokeItem*> hits;
    const auto meets = [&area](GraphicsStrokeItem* g) {
        return g->isVisible() && g->collidesWithPath(g->mapFromScene(area), Qt::IntersectsItemShape);
    };
    if (exhaustive) {
        for (GraphicsStrokeItem* g : groups_) {
            if (meets(g)) hits.append(g);
        }
        return hits;
    }
    for (GraphicsStrokeItem* g : staleBounds_) strokeIndex_.update(g, g->sceneBoundingRect());
    staleBounds_.clear();
    for (GraphicsStrokeItem* g : strokeIndex_.query(area.controlPointRect())) {
        if (!framed_.contains(g) && meets(g)) hits.append(g);
    }
    // A group inside the selection frame moves with the frame, which tells
    // nobody: it is tested wherever it is.
    for (GraphicsStrokeItem* g : framed_) {
        if (meets(g)) hits.append(g);
    }
    return hits;
}

void GraphicsScene::inkChanged(const QRectF& where) {
    static quint64 last = 0;  // GUI thread only
    inkRevision_ = ++last;
    for (QGraphicsView* v : views()) {
        if (auto* view = qobject_cast<GraphicsView*>(v)) view->inkChangedOn(this, where);
    }
}

bool GraphicsScene::showsOnlyInkAndPen() const {
    if (itemIndexMethod() != NoIndex || !sceneTools_->showNothing()) return false;
    // Without an index the scene's list of items is at hand, and its length
    // apart from the pen's layer changes whenever an item joins or leaves the
    // page: the items are checked again then.
    const QList<QGraphicsItem*> all = items();
    const int others = all.size() - pen_->itemCount();
    if (others != checkedItems_) {
        checkedItems_ = others;
        ownItemsOnly_ = true;
        for (QGraphicsItem* item : all) {
            if (item->parentItem() || item == pen_->item() || dynamic_cast<GraphicsStrokeItem*>(item)) continue;
            if (!sceneTools_->holds(item)) {
                ownItemsOnly_ = false;
                break;
            }
        }
    }
    return ownItemsOnly_;
}

void GraphicsScene::strokeGeometryChanged(GraphicsStrokeItem* group) {
    const QRectF now = group->sceneBoundingRect();
    inkChanged(group->notedBounds() | now);
    group->setNotedBounds(now);
    if (!strokeIndex_.contains(group)) return;
    staleBounds_.insert(group);
    if (group->parentItem()) {
        framed_.insert(group);
    } else {
        framed_.remove(group);
    }
}

void GraphicsScene::forgetStrokeBounds() {
    strokeIndex_.clear();
    staleBounds_.clear();
    framed_.clear();
}

void noteStrokeGeometry(QGraphicsItem* group) {
    auto* stroke = dynamic_cast<GraphicsStrokeItem*>(group);
    if (!stroke) return;
    if (auto* page = qobject_cast<GraphicsScene*>(stroke->scene())) page->strokeGeometryChanged(stroke);
}

void GraphicsScene::eraseHitItems(const QList<GraphicsStrokeItem*>& hits, const QPainterPath& eraser) {
    for (GraphicsStrokeItem* group : hits) {
        if (group->type() != GraphicsStrokeItem::Type) continue;
        for (QGraphicsItem* child : group->childItems()) {
            // Every child of a touched group is recorded, reached or not, so
            // that undo restores the whole group.
            if (!eraseRecords_.contains(child)) {
                eraseRecords_.insert(child, new EraseRecord{group, child, erasableGeometry(child), group->placement()});
            }
            const QPainterPath local = child->mapFromScene(eraser);
            if (!child->collidesWithPath(local, Qt::IntersectsItemShape)) continue;
            if (child->type() != GraphicsPathItem::Type) continue;
            auto* item = static_cast<GraphicsPathItem*>(child);
            // An outline the clipper cannot take stays whole (pathclip logs it).
            const std::optional<QPainterPath> left =
                pathclip::combine(item->path(), local, pathclip::Op::Subtract, kInkFlattening);
            if (!left) continue;
            const QRectF before = item->sceneBoundingRect();
            item->setPath(*left);
            item->setGroup(group);
            inkChanged(before);
        }
    }
}

// ---- gestures ------------------------------------------------------------

void GraphicsScene::pinchItems(double step, double cx, double cy, const gesture::Input& input) {
    if (step == 0 || !std::isfinite(step)) return;
    ToolState* ts = ToolState::instance();
    const QPointF c(cx, cy);
    if (ts->tool() == ToolMode::Eraser) {
        sceneTools_->eraserItem()->deactivate();
        // The eraser taken while the fingers scaled the strokes: the scaling keeps its step.
        if (input.state == gesture::Finished) endPinch(c);
        return;
    }
    ItemTransformController* frame = sceneTools_->transformController();
    if (ts->tool() == ToolMode::Transform && frame->frameRect().contains(c) && pinchItems_.isEmpty()) {
        pinchItems_ = frame->selectedGroups();
    } else if (pinchItems_.isEmpty()) {
        pinchItems_ = groups_;
    }
    const float s = std::sqrt(static_cast<float>(step));
    // Beyond the zoom limits a step scales nothing; the gesture's end still
    // commits what it scaled.
    bool scales = !((zoomFactor_ < kMinZoom && s < 1) || (zoomFactor_ > kMaxZoom && s > 1));
    if (scales) {
        zoomFactor_ *= s;
        if (zoomFactor_ > kMaxZoom || zoomFactor_ < kMinZoom) {
            zoomFactor_ = qBound(kMinZoom, zoomFactor_, kMaxZoom);
            scales = false;
        }
    }
    if (input.state == gesture::Finished) {
        pushPinch(c);
        return;
    }
    if (!scales) return;
    for (GraphicsStrokeItem* g : pinchItems_) g->scaleChildren(s, s, c);
    if (ts->tool() == ToolMode::Transform) frame->scaleFrame(s, s, c);
    gestureScale_ *= s;
    pinchCentre_ = c;
}

void GraphicsScene::pushPinch(const QPointF& centre) {
    const bool framed = ToolState::instance()->tool() == ToolMode::Transform;
    pushKept(std::make_shared<UndoRedo::ItemGroupResizeCommand>(
        this, pinchItems_, framed ? sceneTools_->transformController() : nullptr, static_cast<float>(gestureScale_),
        1.0f, centre));
    for (GraphicsStrokeItem* g : pinchItems_) {
        g->multiplyScale(gestureScale_);
        g->setMoveOffset(0, 0, true);
    }
    pinchItems_.clear();
    sendUsage(gestureScale_ >= 1 ? "00000014" : "00000013");
    gestureScale_ = 1.0;
}

void GraphicsScene::endPinch(const QPointF& centre) {
    if (pinchItems_.isEmpty() && gestureScale_ == 1.0) return;
    pushPinch(centre);
}

void GraphicsScene::endPan() {
    if (panOffset_.isNull()) return;
    const QRectF r = sceneRect();
    pushKept(std::make_shared<UndoRedo::PageMoveCommand>(this, r.topLeft() + panOffset_, r.topLeft()));
    panOffset_ = QPointF();
    sendUsage("00000012");
}

void GraphicsScene::panPage(double dx, double dy, const gesture::Input& input) {
    if (ToolState::instance()->tool() == ToolMode::Eraser) {
        sceneTools_->eraserItem()->deactivate();
        // The eraser taken while the fingers moved the page: the move keeps its step.
        if (input.state == gesture::Finished) endPan();
        return;
    }
    const QRectF r = sceneRect();
    panOffset_ += QPointF(dx, dy);
    if (input.state != gesture::Finished) {
        moveOrigin(r.x() - dx, r.y() - dy);
        return;
    }
    pushKept(std::make_shared<UndoRedo::PageMoveCommand>(this, r.topLeft() + panOffset_, r.topLeft()));
    panOffset_ = QPointF();
    sendUsage("00000012");
}

// ---- clearing ------------------------------------------------------------

void GraphicsScene::clearItems() {
    // A stroke or a gesture under way ends first with its own step, which the
    // clear then takes along: its undo brings them back as they were.
    endUnderWay();
    pushKept(std::make_shared<UndoRedo::ItemGroupDeleteCommand>(this, groups_));
    groups_.clear();
    forgetStrokeBounds();
    spiritId_.clear();
}

void GraphicsScene::clearPage() {
    // Not undoable: the page's history goes with its strokes, so that no
    // command is left pointing at a deleted stroke; nor is anything else that
    // holds strokes: a stroke under way goes with the ink (the pen, still down,
    // starts a new one), and the pinch and the eraser let go of theirs.
    dropCommands();
    withdrawInkAhead();
    holdTimer_->stop();
    pending_ = false;
    pen_->dropStroke();
    penStroke_ = false;
    deleteUntakenRecords();
    eraserStroke_ = false;
    pinchItems_.clear();
    gestureScale_ = 1.0;
    sceneTools_->transformController()->clearSelection();
    QRectF cleared;
    for (GraphicsStrokeItem* g : groups_) {
        cleared |= g->sceneBoundingRect();
        removeItem(g);
        ownGroups_.remove(g);
        delete g;
    }
    groups_.clear();
    inkChanged(cleared);
    forgetStrokeBounds();
    for (auto it = ownGroups_.begin(); it != ownGroups_.end();) {
        if (!(*it)->scene()) {
            delete *it;
            it = ownGroups_.erase(it);
        } else {
            ++it;
        }
    }
    spiritId_.clear();
    sendCanvasMessage(ClearCanvas, &pageId_);
    scheduleMemoryTrim();
}

// ---- page ----------------------------------------------------------------

void GraphicsScene::setCanvasRect(double x, double y, double width, double height, bool synchronise) {
    canvasRect_ = QRectF(x, y, width, height);
    setSceneRect(canvasRect_);
    if (synchronise) syncCanvasPage();
}

void GraphicsScene::moveOrigin(double x, double y) {
    canvasRect_ = QRectF(QPointF(x, y), canvasRect_.size());
    setSceneRect(canvasRect_);
    syncCanvasPage();
}

void GraphicsScene::syncCanvasPage() {
    VirtualCanvas::CRectF rect = canvasRectOf(sceneRect());
    if (pageId_.empty()) {
        if (auto* id = static_cast<std::string*>(sendCanvasMessage(CreateCanvas, &rect))) pageId_ = *id;
    } else {
        sendCanvasMessage(SelectCanvas, &pageId_, &rect);
    }
    sceneTools_->eraserItem()->deactivate();
}

void GraphicsScene::setBackgroundColor(const QColor& colour) {
    backgroundColor_ = colour;
    setBackgroundBrush(QBrush(colour, Qt::SolidPattern));
}

void GraphicsScene::addGroup(GraphicsStrokeItem* group) {
    ownGroups_.insert(group);
    // Only a group that joins the page now is known to lie on top of the others.
    if (group->scene() != this) {
        addItem(group);
    } else {
        inkChanged(group->sceneBoundingRect());
    }
    groups_.append(group);
    group->setNotedBounds(group->sceneBoundingRect());
    strokeIndex_.update(group, group->notedBounds());
    if (group->parentItem()) framed_.insert(group);
}

void GraphicsScene::removeGroup(GraphicsStrokeItem* group) {
    inkChanged(group->notedBounds() | group->sceneBoundingRect());
    if (group->scene() == this) removeItem(group);
    groups_.removeOne(group);
    strokeIndex_.remove(group);
    staleBounds_.remove(group);
    framed_.remove(group);
}

void GraphicsScene::applyTool() {
    withdrawInkAhead();
    const ToolMode tool = ToolState::instance()->tool();
    const bool selectable = tool == ToolMode::None || tool == ToolMode::Select || tool == ToolMode::MoveGroup;
    for (GraphicsStrokeItem* g : groups_) {
        if (g->type() == GraphicsStrokeItem::Type) g->setSelectable(selectable);
    }
    if (tool != ToolMode::Eraser) sceneTools_->eraserItem()->deactivate();
    if (tool == ToolMode::Transform || tool == ToolMode::MoveGroup) {
        sceneTools_->transformController()->deactivate();
    } else {
        sceneTools_->transformController()->releaseGroups();
    }
}

void GraphicsScene::addEraserItem() {
    GraphicsEraserItem* eraser = sceneTools_->eraserItem();
    if (eraser->scene() != this) addItem(eraser);
    eraser->deactivate();
    const ToolState* ts = ToolState::instance();
    float size[2] = {static_cast<float>(ts->eraserWidth()), static_cast<float>(ts->eraserHeight())};
    sendCanvasMessage(SetEraserSize, size);
}

void GraphicsScene::updateEraserItem() { sceneTools_->eraserItem()->updatePixmap(); }

QPixmap GraphicsScene::renderPixmap(float scale) {
    const float t = std::min(1.0f, std::max(0.05f, scale));
    const QRectF r = sceneRect();
    const int w = static_cast<int>(r.width() * t);
    const int h = static_cast<int>(r.height() * t);
    if (w <= 0 || h <= 0) return QPixmap();
    return renderPixmap(QSize(w, h));
}

QPixmap GraphicsScene::renderPixmap(const QSize& size) {
    if (size.isEmpty()) return QPixmap();
    const QRectF r = sceneRect();
    QPixmap pixmap(size);
    // A fresh pixmap holds whatever memory it got: fill it before drawing.
    const QBrush background = backgroundBrush();
    const bool hasBackground = background.style() != Qt::NoBrush && background.color().isValid();
    pixmap.fill(hasBackground ? background.color() : QColor(Qt::white));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A page picture (thumbnails, uploads) holds the page's ink only.
    const bool ahead = pen_->hideAhead();
    picturing_ = true;
    render(&painter, QRectF(pixmap.rect()), r, Qt::IgnoreAspectRatio);
    picturing_ = false;
    if (ahead) pen_->unhideAhead();
    return pixmap;
}

void GraphicsScene::drawItems(QPainter* painter, int numItems, QGraphicsItem* items[],
                              const QStyleOptionGraphicsItem options[], QWidget* widget) {
    if (!picturing_) {
        QGraphicsScene::drawItems(painter, numItems, items, options, widget);
        return;
    }
    // The tools are left out, but for the container of the selected strokes.
    QList<QGraphicsItem*> tools = sceneTools_->topLevelItems();
    tools.removeOne(sceneTools_->transformController()->container());
    std::vector<QGraphicsItem*> ink;
    std::vector<QStyleOptionGraphicsItem> inkOptions;
    for (int i = 0; i < numItems; ++i) {
        if (tools.contains(items[i]->topLevelItem())) continue;
        ink.push_back(items[i]);
        inkOptions.push_back(options[i]);
    }
    QGraphicsScene::drawItems(painter, static_cast<int>(ink.size()), ink.data(), inkOptions.data(), widget);
}
