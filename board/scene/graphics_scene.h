#pragma once
// One board page. The view hands it pointer positions in scene coordinates
// and gesture steps; it acts according to the current tool: pen points go to
// the page's vector model and come back as beautified outline pieces that are
// drawn at once and gathered into one stroke group at the release; the eraser
// cuts its swept area out of the strokes it touches; the rubber band selects;
// pinch and pan scale the strokes and move the page. Every undo command the
// page creates is kept here, so that the commands die with the page.
#include <memory>
#include <string>
#include <vector>

#include <QGraphicsScene>
#include <QList>
#include <QMap>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QUndoCommand>

#include "board/scene/gesture.h"
#include "board/scene/undo_commands.h"
#include "common/qt/rect_index.h"

class GraphicsPathItem;
class GraphicsStrokeItem;
class InkAheadItem;
class PenLayer;
class SceneTools;
class QTimer;
struct InkPoint;

namespace VirtualCanvas {
class CStrokeSpirit;
}

class GraphicsScene : public QGraphicsScene {
    Q_OBJECT

 public:
    GraphicsScene(double x, double y, double width, double height, QObject* parent = nullptr);
    ~GraphicsScene() override;

    void pressAt(const QPointF& point, int touchId = 0);
    void moveAt(const QPointF& point, int touchId = 0);
    void releaseAt(const QPointF& point, int touchId = 0);
    void pinchItems(double step, double cx, double cy, const gesture::Input& input);
    void panPage(double dx, double dy, const gesture::Input& input);
    // A second finger came soon after the drawing one: the pen's stroke under way
    // goes, from the page and the vector model; an eraser stroke ends with its step.
    void cancelStroke();
    // Takes the pen's newest segment, shown ahead of the engine's outline, off the
    // page (the view calls it for a page it stops showing).
    void withdrawInkAhead();
    // What is under way on the page ends here and now, maybe while the pen or
    // the eraser is down or a gesture runs: the view leaves the page or loses
    // the pointer, or an undo or a redo comes. A stroke under way ends where
    // the pen last was, as at a release (a stroke group, or the eraser's cut,
    // with its undo step), a pinch or pan under way ends with its undo step, a
    // drag with the select tool ends where the strokes are (a move of the
    // selection with its step), a rubber band ends hidden, selecting nothing,
    // and nothing provisional stays. The view calls it while the vector model
    // still draws on this page. The pen, eraser or fingers, still down, start a
    // stroke or gesture of their own where this page next takes their motion (the
    // view, leaving the page, lets them go: they draw on after an undo or a redo
    // on the page shown); a drag drags nothing more, a band selects nothing more.
    void endUnderWay();
    // The view shows this page again, after another: the tool taken meanwhile
    // applies to it, and it keeps no selection from the earlier visit.
    void shownAnew();
    // The board's clear, undoable: what is under way on the page ends first as
    // above, so that the clear's undo brings it back whole.
    void clearItems();
    // The floating board's clear, for good with the page's history: a stroke
    // under way goes with the ink, and nothing the page holds names a deleted
    // stroke (the pinch's strokes, the eraser's records, the selection).
    void clearPage();

    void setCanvasRect(double x, double y, double width, double height, bool synchronise);
    void moveOrigin(double x, double y);
    QRectF canvasRect() const { return canvasRect_; }
    void setBackgroundColor(const QColor& colour);
    QColor backgroundColor() const { return backgroundColor_; }
    void addGroup(GraphicsStrokeItem* group);
    void removeGroup(GraphicsStrokeItem* group);
    void applyTool();
    void syncCanvasPage();
    void addEraserItem();
    void updateEraserItem();
    void multiplyZoom(float factor) { zoomFactor_ *= factor; }
    double zoomFactor() const { return zoomFactor_; }
    // A picture of the page (thumbnails, uploads): its ink, without the tools
    // (eraser cursor, rubber band, selection frame) or the pen's ink ahead.
    QPixmap renderPixmap(float scale);
    // The whole scene drawn straight into a picture of `size` (aspect ratio
    // ignored), for small pictures that should not cost a full-size render.
    QPixmap renderPixmap(const QSize& size);
    SceneTools* sceneTools() const { return sceneTools_; }
    std::string pageId() const { return pageId_; }
    void keepCommand(const std::shared_ptr<QUndoCommand>& command);
    // The history let go of `command` for good: the page lets go of it too and
    // deletes the stroke groups that are off the page and that no command it
    // still keeps could bring back, and their spirits in the vector page.
    void releaseCommand(const std::shared_ptr<QUndoCommand>& command);
    // A stroke group's geometry changed: the eraser reads its bounds again before
    // it next looks for strokes to cut.
    void strokeGeometryChanged(GraphicsStrokeItem* group);
    // The stroke groups the eraser would test for `area`: those whose bounds meet
    // it, by the page's own index. `exhaustive` tests every stroke instead (the
    // reference the index is checked against).
    QList<GraphicsStrokeItem*> strokesMeeting(const QPainterPath& area, bool exhaustive = false);

    // The page's finished ink, as the view keeps a picture of it: the revision
    // changes whenever a stroke group on the page changes or leaves it; a group
    // added on top of the others (the end of groups()) leaves it as it is.
    // (Revisions are unique across pages.)
    quint64 inkRevision() const { return inkRevision_; }
    // `where`: the scene area the change touched, where known: where the
    // strokes were and are (the views paint it again with its antialiased edge).
    void inkChanged(const QRectF& where = QRectF());
    // What the pen shows of the stroke being drawn: its pieces, and above them
    // the ink ahead of the outline; above the finished strokes.
    QGraphicsItem* penLayer() const;
    // The stroke's pieces in stacking order, and the item under the pen's layer
    // that holds them (pieces have no place or transform of their own).
    QGraphicsItem* penPiecesLayer() const;
    const std::vector<QGraphicsItem*>& penPieces() const;
    // Whether all the page shows is its finished strokes and the pen's layer:
    // the tools show nothing and no item but the page's own is on it.
    bool showsOnlyInkAndPen() const;
    PenLayer* pen() const { return pen_.get(); }

    // State the board shell and the tests look at.
    const QList<GraphicsStrokeItem*>& groups() const { return groups_; }
    const QList<GraphicsPathItem*>& strokeItems() const;
    const QList<GraphicsPathItem*>& tailItems() const;
    const std::string& spiritId() const { return spiritId_; }
    QPointF lastPoint() const { return lastPoint_; }
    double gestureScale() const { return gestureScale_; }
    const EraseRecordMap& eraseRecords() const { return eraseRecords_; }
    const std::vector<std::shared_ptr<QUndoCommand>>& keptCommands() const { return keptCommands_; }
    // The groups the running pinch scales, and every stroke group the page made
    // or was given and has not deleted (on the page or held by its history).
    const QList<GraphicsStrokeItem*>& pinchGroups() const { return pinchItems_; }
    const QSet<GraphicsStrokeItem*>& ownGroups() const { return ownGroups_; }
    QTimer* holdTimer() const { return holdTimer_; }
    // The pen's newest segment while it is shown ahead of the outline, else null.
    const InkAheadItem* inkAhead() const;

 public slots:
    void onTimeout();

 protected:
    void drawItems(QPainter* painter, int numItems, QGraphicsItem* items[], const QStyleOptionGraphicsItem options[],
                   QWidget* widget = nullptr) override;

 private:
    void setUp();
    // Sends a pen point to the vector page and adds its answer to the stroke;
    // for a hold (`state` 2), whether the answer's outline covers the point.
    bool sendStrokePoint(const QPointF& point, bool last, int messageType, float state);
    void finishStroke(const QPointF& point);
    // The eraser goes down here at `point` (a press, or the first move on a page
    // it came to while down).
    void startEraserStroke(const QPointF& point);
    // Ends the eraser stroke under way here as its release: one undo step for
    // what it cut.
    void endEraserStroke();
    // Ends a pinch and a pan under way here, each with its undo step: the pinch
    // when it scaled anything, the pan when it moved the page.
    void endPinch(const QPointF& centre);
    void endPan();
    // The running pinch's undo step, about `centre`, for the groups it scaled.
    void pushPinch(const QPointF& centre);
    // Shows the segment from the last point the outline reaches to the newest pen point.
    void showInkAhead(const QPointF& newest);
    void eraseAt(const QPointF& point, bool last);
    void eraseHitItems(const QList<GraphicsStrokeItem*>& hits, const QPainterPath& eraser);
    void forgetStrokeBounds();
    void pushKept(const std::shared_ptr<QUndoCommand>& command);
    // The vector page lets go of the spirit of a group deleted for good.
    void releaseSpirit(const GraphicsStrokeItem* group);
    void dropCommands();
    void sendUsage(const char* eventId, const std::string& ext = std::string());
    void deleteUntakenRecords();

    std::string spiritId_;
    int pointCounter_ = 0;
    QPointF lastPoint_;
    QPointF pendingPoint_;
    bool pending_ = false;
    // A pen stroke is under way on this page (the pen sent points here since its
    // last end), and where the pen last was on it.
    bool penStroke_ = false;
    QPointF penAt_;
    // An eraser stroke is under way on this page (since its press, or its first
    // move here), and the centre the running pinch last scaled about.
    bool eraserStroke_ = false;
    QPointF pinchCentre_;
    // The stroke being drawn lives in a layer of its own above the finished
    // strokes: a new piece per pen sample then leaves the scene's list of
    // top-level items (which a paint re-sorts after every change) alone.
    std::unique_ptr<PenLayer> pen_;
    mutable int checkedItems_ = -1;  // showsOnlyInkAndPen(): the items counted when last checked
    mutable bool ownItemsOnly_ = false;
    QList<GraphicsStrokeItem*> groups_;
    QList<GraphicsStrokeItem*> pinchItems_;
    QRectF canvasRect_;
    double gestureScale_ = 1.0;
    double zoomFactor_ = 1.0;
    SceneTools* sceneTools_ = nullptr;
    std::string pageId_;
    QPointF panOffset_;
    EraseRecordMap eraseRecords_;
    QColor backgroundColor_;
    QTimer* holdTimer_ = nullptr;
    std::vector<std::shared_ptr<QUndoCommand>> keptCommands_;
    quint64 inkRevision_ = 0;
    bool picturing_ = false;  // renderPixmap() draws the page
    // Every stroke group this page made or was given and has not deleted: a
    // group that an undo or a clear took off the page is owned by nobody else.
    QSet<GraphicsStrokeItem*> ownGroups_;
    // The page's stroke groups by scene bounds (the scene's own item index is
    // off), the groups whose bounds changed since they were indexed, and those
    // held by the selection frame (whose moves reach nobody).
    RectIndex<GraphicsStrokeItem> strokeIndex_;
    QSet<GraphicsStrokeItem*> staleBounds_;
    QSet<GraphicsStrokeItem*> framed_;
};

// Hands memory the board freed (strokes cleared, pages deleted) back to the
// system shortly after, once for a burst of such calls: the allocator keeps
// freed small blocks otherwise.
void scheduleMemoryTrim();

// Tells the page holding `group` (if any) that the group's geometry changed.
void noteStrokeGeometry(QGraphicsItem* group);

// The rounded outline the eraser cuts with for a rectangle (corners a tenth
// of the width and height).
QPainterPath roundedEraserPath(const QRectF& rect);
// How far the polygons the eraser cuts into may stray from a curve (a dot's
// outline), in pixels. The cuts are made exactly on the polygons
// (common/qt/path_clip.h): an outline cut along the eraser's edge and met by
// the next motion's shapes along that same edge keeps all of its pieces.
constexpr double kInkFlattening = 0.05;
