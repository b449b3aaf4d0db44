#pragma once
// The widget that shows the board: it holds the pages (one scene each) in
// page order, shows one of them, turns mouse and pen input into the shown
// page's press, move and release, and touch input into drawing, pinch and pan
// through its gesture recogniser.
#include <QCursor>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRegion>
#include <QTransform>

#include "board/scene/gesture.h"
#include "common/qt/pointer_owner.h"

class GraphicsScene;
class GraphicsStrokeItem;
class QTabletEvent;
class QTimer;

class GraphicsView : public QGraphicsView {
    Q_OBJECT

 public:
    explicit GraphicsView(QWidget* parent = nullptr);
    ~GraphicsView() override;

    GraphicsScene* graphicsScene() const;
    GraphicsScene* currentScene() const { return graphicsScene(); }
    bool addScene(GraphicsScene* scene);
    bool appendScene(GraphicsScene* scene);
    bool addPage();
    GraphicsScene* switchToScene(int index);
    // Deletes page `index`. When it is the page shown, the page at `next`
    // (in the list after the removal) is shown and its vector page becomes
    // the model's current one. The only page is never removed.
    bool removeScene(int index, int current, int next);
    int sceneCount() const { return scenes_.size(); }
    GraphicsScene* sceneAt(int index) const;
    int indexOfScene(GraphicsScene* scene) const { return scenes_.indexOf(scene); }
    void setLimitRect(const QRectF& rect) { limitRect_ = rect; }
    QRectF limitRect() const { return limitRect_; }
    void reportEngineError(int code);
    // A viewport point kept inside the drawing limit (whole pixels); unchanged
    // without a limit.
    QPointF clampToLimit(const QPointF& point) const;

    // Whether the finished ink of a page is painted from a picture the view
    // keeps of it (on by default); off, every stroke is painted anew.
    void setInkPicture(bool on);
    bool inkPictureShown() const;
    // How many threads draw a full page's picture that is needed at once (1:
    // the GUI thread alone). By default as many as the machine has, at most 4.
    void setPictureThreads(int threads) { pictureThreads_ = qMax(1, threads); }
    int pictureThreads() const { return pictureThreads_; }
    // Whether memory for another page's picture is ready (made while idle, when
    // a page of ink has no picture and there is room for one).
    bool pictureMemoryReady() const { return !readyImage_.isNull() && readyRows_ >= readyImage_.height(); }

    // Whether a paint of part of the view may skip the scene's lookup of the
    // items there when all the page shows is its picture and the pen's layer (on
    // by default); off, every paint goes through the scene.
    void setDirectPaint(bool on) { directPaintOn_ = on; }
    // How many paints took that way (for tests and benchmarks).
    int directPaints() const { return directPaints_; }
    // The page `scene`'s finished ink changed (not by a stroke added on top),
    // within `where` (scene coordinates) where known.
    void inkChangedOn(const GraphicsScene* scene, const QRectF& where);
    // A piece of the pen's stroke left the page.
    void penInkLeft();

    // The view lost the pointer in mid-gesture (hidden, folded away, or a
    // release that never came): what is under way on the page shown ends as
    // its release would, with its undo step, and the next press starts afresh.
    void endGesture();

    bool isMouseDown() const { return pointerDown(); }
    bool isTouchDrawing() const { return touchDrawing_; }
    const gesture::Recognizer& recognizer() const { return recognizer_; }

 signals:
    void triggered(QObject* object);
    void alg_error(int code);
    void sceneChanged(int current, int pre);

 protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void drawItems(QPainter* painter, int numItems, QGraphicsItem* items[],
                   const QStyleOptionGraphicsItem options[]) override;

 private:
    // A page's finished strokes drawn once for the view's transform and size;
    // strokes added on top later are drawn into it as they come. A picture
    // made while the view is idle is drawn a few strokes at a time: `todo`
    // holds the strokes still to draw, in stacking order.
    struct InkPicture {
        QImage image;
        bool begun = false;  // for this page (a picture taken over holds another page's ink)
        quint64 revision = 0;
        int drawn = 0;  // how many of the page's groups() it holds
        QTransform transform;
        QList<GraphicsStrokeItem*> todo;
    };
    // The shown page's picture brought up to date, or null where it cannot
    // be (then the page is painted item by item). `now`: drawn afresh when stale.
    InkPicture* inkPicture(bool now);
    bool isCurrent(const InkPicture& picture, const GraphicsScene* scene) const;
    // Current but for strokes it still has to draw.
    bool matches(const InkPicture& picture, const GraphicsScene* scene) const;
    // Keeps `scene`'s picture among the most recently used ones, dropping the oldest.
    InkPicture& keepInkPicture(const GraphicsScene* scene);
    // How many pages' pictures the view keeps at its size.
    int inkPicturesAtMost() const;
    // Starts the picture afresh: cleared, every stroke of the page to draw.
    void beginInkPicture(InkPicture& picture, GraphicsScene* scene);
    // Draws what is left to draw; with a deadline (ms), stops once it has passed.
    // Whether the picture is finished.
    bool continueInkPicture(InkPicture& picture, GraphicsScene* scene, qint64 deadlineMs = -1);
    // Draws the strokes added on top of the page since the picture was made.
    void drawNewStrokes(InkPicture& picture, GraphicsScene* scene);
    void forgetInkPicture(GraphicsScene* scene);
    // While the view is idle, the pictures of the pages next to the shown one
    // are made ahead, a slice at a time, so that a switch to them paints from
    // a picture too.
    void prepareNeighbours();
    void readyPictureMemory();
    // Paints `region` (part of the view) from the background, the page's ink
    // picture and the pen's layer, without the scene's lookup of the items
    // there, where the page allows; whether it did.
    bool paintDirectly(const QRegion& region);
    void drawInStackingOrder(QPainter* painter, int numItems, QGraphicsItem* items[],
                             const QStyleOptionGraphicsItem options[]);

    // A stroke or gesture under way belongs to the pointer that began it
    // (PointerOwner): the mouse (its own events), the pen (its tablet events) or
    // the fingers (a touch sequence).
    using Pointer = PointerOwner::Pointer;
    bool pointerDown() const;  // the mouse or the pen owns what is under way
    // The mouse's or the pen's press (a double-click is a second press Qt sends
    // as that alone), motion and release, alike: the page's for the owner. Whether
    // the framework's item handling gets the event too.
    bool pointerPress(Pointer pointer, QMouseEvent* event);
    bool pointerMove(Pointer pointer, QMouseEvent* event);
    bool pointerRelease(Pointer pointer, QMouseEvent* event);
    // The pen's tablet event, taken here (Qt makes no mouse event of it) as the
    // pen's press, motion or release: its tip's (a side button's press or release
    // is no event of the pen's).
    void penEvent(QTabletEvent* event);
    // The pen came down while the fingers own the page: their stroke goes without a
    // trace, a two-finger gesture ends where it is.
    void withdrawTouch();
    // Another page comes to the front: what is under way ends on `left`, the page
    // shown until now, and its pointer lets go.
    void leavePage(GraphicsScene* left);
    void handleTouch(QTouchEvent* event);
    void onTouch(QTouchEvent* event);
    void onPan(double distance, double dx, double dy, const gesture::Input& input);
    void onPinch(double scale, double distance, double dx, double dy, double cx, double cy,
                 const gesture::Input& input);
    void showScene(GraphicsScene* scene);

    QList<GraphicsScene*> scenes_;
    gesture::Recognizer recognizer_;
    gesture::Input startInput_;
    bool idle_ = true;
    gesture::TouchRecord firstTouch_;
    QRectF limitRect_;
    PointerOwner owner_;
    bool touchDrawing_ = false;
    QCursor savedCursor_;
    bool inkPictureOn_ = true;
    int pictureThreads_ = 1;
    QHash<const GraphicsScene*, InkPicture> inkPictures_;
    QList<const GraphicsScene*> inkPictureOrder_;  // most recently used last
    QImage readyImage_;  // memory made ready for the next page's picture
    int readyRows_ = 0;  // of it, touched so far
    QTimer* inkPictureTimer_ = nullptr;
    quint64 staleRevision_ = 0;  // the shown page's ink when the timer was started
    QTimer* neighbourTimer_ = nullptr;
    QElapsedTimer lastPaint_;
    QRegion paintRegion_;  // of the paint under way
    bool directPaintOn_ = true;
    int directPaints_ = 0;
    // Where direct paints laid the pen's pieces since the scene last painted
    // there. The scene repaints the places it last painted an item at when the
    // item changes or leaves; these places it does not know, so they are painted
    // again when a piece leaves the page.
    QRegion directPen_;
};
