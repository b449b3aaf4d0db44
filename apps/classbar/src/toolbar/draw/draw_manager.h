#pragma once
// The annotation overlay's controller. It owns the drawing window and the ink
// engine client, keeps one set of pages for each kind of window the teacher may
// write over (keyed by window class name or title, several keys may share a set),
// shows the set of the window in front, keeps the tool mode per kind of window in
// front (whiteboard, slide show, everything else) and the pen and eraser the
// overlay draws with, and turns the drawing window's mouse input into ink and
// erasing. It also runs page, clear, undo and redo requests.
//
// A pen or eraser stroke is drawn on the page in front. When that page goes from
// the front or from the view (another window in front, a page word, the next or
// previous page) while the pen or eraser is down, the stroke ends there as at a
// release where it last was, with its own undo step; an undo, a redo, the
// current page's undoable clear and a change of tool end it the same way before
// they act (a clear for good takes it with the page's ink). The pen or eraser,
// still down, starts a stroke of its own where it moves on; a release alone then
// draws and erases nothing.
//
// One object for the process, constructed before main() on the main thread. Every
// operation runs on the GUI thread (the bus reaches it through posted GOTO_PAGE and
// CLEAR_SCREEN events); the mutex is held by the page, pen and engine operations
// and is never taken twice on one path. Window keys are UTF-8, compared byte for
// byte with the titles and class names the watcher reports.
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "apps/classbar/src/toolbar/draw/beautify_engine.h"
#include "apps/classbar/src/toolbar/wnd/ctrl_wnd_manager.h"

class DrawScene;
class DrawSceneSet;
class DrawWindow;
class QGraphicsView;

// One pointer event of the drawing window: kind 1 press, 3 release, 5 move, 7 the
// stroke under way withdrawn (a touch's, as the pen came down: it leaves no ink and no
// undo step); the position in scene coordinates.
struct DrawInput {
  static constexpr int kPress = 1, kRelease = 3, kMove = 5, kWithdraw = 7;
  int kind = 0;
  QPointF pos;
};

class DrawManager : public QObject, public SceneSetRegistry {
  Q_OBJECT
 public:
  static DrawManager& instance();

  // Creates the drawing window, builds the window map with the "desktop" set
  // current, shows the window and sets up the engine; once.
  void init();
  // Sets up the process's engine instance and its parameters; a later call only
  // sets the parameters again.
  void initEngine();
  BeautifyEngine& engine() { return engine_; }
  DrawWindow* drawWindow() const { return window_; }
  // The drawing window's native id (0 before init).
  quint64 drawWindowId() const;

  // GOTO_PAGE (page, key) and CLEAR_SCREEN (key, all).
  bool event(QEvent* event) override;

  // Mouse input from the drawing window; what it does depends on the tool mode.
  void onMouseInput(const DrawInput& input);
  // The stroke under way is taken back: the pen's leaves no ink and no undo step; an
  // erase gesture keeps what it cut, as one step.
  void withdrawStroke();
  void onPress(const QPointF& pos);
  void onMove(const QPointF& pos);
  void onRelease(const QPointF& pos);

  // ---- page sets ----
  // The window in front changed: its set becomes current.
  void onCtrlWndChanged(const std::string& title, const std::string& className);
  // Class name before title, then the two presentation rules; null for none.
  DrawSceneSet* findSceneSet(const std::string& title, const std::string& className) const;
  // Null: the overlay does not draw and lets the mouse through.
  void setCurrentSceneSet(DrawSceneSet* set);
  // Puts the set's current page on the view.
  void showSceneSet(DrawSceneSet* set);
  DrawSceneSet* currentSceneSet() const { return currentSet_; }
  DrawSceneSet* sceneSet(const std::string& key) const;
  const std::map<std::string, DrawSceneSet*>& sceneSets() const { return *sceneSets_; }
  // Image windows: a set of their own, by title. A title that names a window of
  // the map is none: that window's set is left as it is.
  void addSceneSet(const std::string& title) override;
  void removeSceneSet(const std::string& title) override;
  // Whether `key` names a window of the map (class name or title).
  static bool isWindowMapKey(const std::string& key);

  // ---- tools ----
  // 0 select, 1 pen, 2 eraser, stored for the kind of window now in front.
  void setDrawMode(int mode);
  // "select", "pen", "eraser"; any word ends an erase gesture and hides the
  // marker, but "eraser".
  void setDrawModeByName(const std::string& word);
  int currentDrawMode() const;

  void setPen(int brushType, float width, quint32 color);
  void setEraserSize(float width, float height);
  int brushType() const;
  float penWidth() const;
  quint32 penColor() const;
  float eraserWidth() const;
  float eraserHeight() const;
  // Read by the pages while an operation holds the lock.
  QSizeF eraserSize() const { return QSizeF(eraserWidth_, eraserHeight_); }
  // The rectangle of a new page: the drawing window (the screen until it shows).
  QRectF pageRect() const;

  // ---- requests ----
  // All: every set; else the sets of a kind word; else the current page, undoably.
  void clear(const std::string& key, bool all);
  void clearSceneSet(const std::string& kind);
  void clearAll();
  void undo();
  void redo();
  // The set under `key` (the current set when there is none) to page `index`
  // (0 or less keeps its page), shown.
  void gotoPage(int index, const std::string& key);
  void nextPage();
  void prevPage();
  void eraseAt(const QPointF& point, bool last);
  // One pen sample (its position, time and whether it is the release) through the
  // engine into one ink item of the current page; the point id is counted here,
  // from 0 over each stroke.
  void addStroke(const StrokeSample& sample);
  void setMousePassThrough(bool on);

  // ---- ink geometry ----
  // The eraser's rectangle centred on `center`.
  static QRectF eraserRect(const QPointF& center, const QSizeF& eraser);
  // 0 left, 1 up-left, 2 up, 3 up-right, 4 right, 5 down-right, 6 down,
  // 7 down-left, 8 no move (y grows downwards).
  static int strokeDirection(const QPointF& from, const QPointF& to);
  // The band the eraser sweeps between two positions, without the two rectangles.
  static QPainterPath strokeOutline(const QPointF& from, const QPointF& to, const QSizeF& eraser);
  // Envelope results: closed contours, each ending at a flagged point.
  static QPainterPath contourOutline(const std::vector<StrokeSample>& points);
  // Point results with half-widths: a round cap at both ends and the band between.
  static QPainterPath pointOutline(const std::vector<StrokeSample>& points);
  // The band of pointOutline (two or more points), appended to `path`.
  static void brushOutline(const std::vector<StrokeSample>& points, QPainterPath& path);

  DrawManager();
  ~DrawManager() override;

 private:
  void initSceneMap();
  int& modeSlot();
  QGraphicsView* view() const;
  // The three pen parameters of the engine; the caller holds the lock.
  void applyPenParams();
  // clearPages; a deleted page that was on the view gives way to page 1.
  void clearPagesOf(DrawSceneSet* set);
  void handleInput(const QPointF& pos, bool release);
  // The pen's newest segment, from the last sample the engine's outline reaches to
  // this one, shown on `page` until the outline catches up; the caller holds the lock.
  void showInkAhead(DrawScene* page, const StrokeSample& sample);
  void withdrawInkAhead();
  // The engine's output for one pen sample as one ink item of `page`; `last` ends
  // the stroke there (also without output). The caller holds the lock.
  void addInk(DrawScene* page, const std::vector<StrokeSample>& results, bool last);
  // Ends the pen's and the eraser's stroke under way, each on its page with its own
  // undo step (see the head of this file); `leaving`: that page goes from the front,
  // and its eraser marker hides. The caller holds the lock.
  void endStrokeUnderWay(bool leaving);
  // The pen's: the engine is given a release where the pen last was, and its
  // outline up to there joins the stroke, or, without `keepInk` (a clear for good
  // takes the stroke with the page's ink), is let go.
  void endPenStroke(bool keepInk = true);
  void endEraseGesture(bool leaving);

  BeautifyEngine engine_;
  DrawWindow* window_ = nullptr;
  DrawSceneSet* currentSet_ = nullptr;
  // Lives as long as the process: the view may show one of its pages while the
  // application object goes away.
  std::map<std::string, DrawSceneSet*>* sceneSets_ = new std::map<std::string, DrawSceneSet*>;
  // The window in front as last reported, to find the current set again.
  std::string frontTitle_ = "桌面";
  std::string frontClass_ = "desktop";
  mutable std::mutex mutex_;
  int drawModeOther_ = 0;
  int drawModeBoard_ = 0;
  int drawModeSlideShow_ = 0;
  quint32 penColor_ = 0xFF1C1C;
  float penWidth_ = 3.0f;
  int brushType_ = 4;
  float eraserHeight_ = 46.0f;
  float eraserWidth_ = 38.0f;
  QPointer<DrawScene> aheadPage_;  // the page showing the pen's newest segment
  QPointF aheadFrom_;
  // The page of the pen's stroke under way (null while none, or over no page) and
  // where the pen last was; the page the eraser is down on.
  QPointer<DrawScene> strokePage_;
  QPointF penAt_;
  QPointer<DrawScene> erasePage_;
};
