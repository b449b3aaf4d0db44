#pragma once
// The annotation overlay's controller: owns the drawing window, keeps the tool mode
// per kind of window in front (whiteboard, slide show, everything else) and the pen
// and eraser the overlay draws with. Pages, ink, clear, undo and redo arrive with
// the overlay itself; until then those requests are logged.
//
// One object for the process, constructed before main() on the main thread; it
// receives GOTO_PAGE and CLEAR_SCREEN from the bus thread.
#include <QObject>
#include <QPointF>

#include <mutex>
#include <string>

#include "apps/classbar/src/toolbar/draw/beautify_engine.h"

class DrawWindow;

// One mouse event of the drawing window: kind 1 press, 3 release, 5 move; the
// position in scene coordinates.
struct DrawInput {
  int kind = 0;
  QPointF pos;
};

class DrawManager : public QObject {
  Q_OBJECT
 public:
  static DrawManager& instance();

  // Creates and shows the drawing window; once.
  void init();
  // Sets up the process's engine instance and its parameters; a later call only
  // sets the parameters again.
  void initEngine();
  BeautifyEngine& engine() { return engine_; }
  DrawWindow* drawWindow() const { return window_; }
  // The drawing window's native id (0 before init).
  quint64 drawWindowId() const;

  bool event(QEvent* event) override;
  // Mouse input from the drawing window.
  void onMouseInput(const DrawInput& input);
  void onCtrlWndChanged(const std::string& title, const std::string& className);

  // 0 select, 1 pen, 2 eraser, stored for the kind of window now in front.
  void setDrawMode(int mode);
  void setDrawModeByName(const std::string& word);
  int currentDrawMode() const;

  void setPen(int brushType, float width, quint32 color);
  void setEraserSize(float width, float height);
  int brushType() const;
  float penWidth() const;
  quint32 penColor() const;
  float eraserWidth() const;
  float eraserHeight() const;

  void clear(const std::string& key, bool all);
  void undo();
  void redo();
  void setMousePassThrough(bool on);

  DrawManager();
  ~DrawManager() override;

 private:
  int& modeSlot();
  // The three pen parameters of the engine; the caller holds the lock.
  void applyPenParams();

  BeautifyEngine engine_;
  DrawWindow* window_ = nullptr;
  mutable std::mutex mutex_;
  int drawModeOther_ = 0;
  int drawModeBoard_ = 0;
  int drawModeSlideShow_ = 0;
  quint32 penColor_ = 0xFF1C1C;
  float penWidth_ = 3.0f;
  int brushType_ = 4;
  float eraserHeight_ = 46.0f;
  float eraserWidth_ = 38.0f;
};
