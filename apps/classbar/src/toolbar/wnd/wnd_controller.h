#pragma once
// The toolbar's hub on the GUI thread. It receives the custom events that the bus
// callback, the window watcher and the stores post (events/app_events.h), keeps
// what the toolbar knows about the screen (the watched window in front, full-screen
// scenes, open presentations) and the pen and eraser state of the whiteboard and of
// every other window, and turns events into calls of the page's root functions,
// bus messages and calls of the overlay (DrawManager). It also switches to the
// desktop, starts the focus tool and asks for recordings.
//
// One object for the process, constructed during static initialisation on the
// main thread (before the QApplication exists), so that every thread can post to
// it: QCoreApplication::postEvent(&WndController::instance(), event).
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "apps/classbar/src/toolbar/ipc/mq/toolbar_messages.h"
#include "apps/classbar/src/toolbar/wnd/ppt_wnd_controller.h"

class QApplication;
class QWindow;
namespace platform {
class DesktopWindows;
class UserPresses;
}

// One open presentation as the add-in reports it.
struct PptWindowInfo {
  QString id;
  QString name;
  qint64 presentHwnd = 0;
  qint64 playHwnd = 0;
};

// What the hub needs of the foreground-window watcher.
class WindowWatcher {
 public:
  virtual ~WindowWatcher() = default;
  virtual void addImageWindow(const std::string& title) = 0;
  virtual void clearImageWindows() = 0;
};

class WndController : public QObject {
  Q_OBJECT
 public:
  static WndController& instance();

  // Builds the overlay, measures the display, starts the full-screen check and
  // trims the working set; once, after the application object exists.
  void init(QApplication* app);
  // Back to the state of a fresh start, timers stopped; the page, the desktop and the
  // watcher set stay. The hub lives as long as the process: tests start each case here.
  void resetState();
  // The pen and eraser of the board and of the overlay as at start, scaled for the
  // screen as the display set-up scales them.
  void resetPenStates();

  // The page's root object; its functions are called by name with QVariant
  // arguments, and a function it lacks is skipped.
  void setRootObject(QObject* root);
  // Other programs' windows (the X11 desktop unless set). Not owned.
  void setDesktopWindows(platform::DesktopWindows* desktop);
  platform::DesktopWindows* desktopWindows();
  void setWindowWatcher(WindowWatcher* watcher);

  // The state of the window in front: the whiteboard's while it is in front
  // (control-window id 0), else the overlay's. Callers change it in place.
  PenEraserState& currentPenEraserState();
  PenEraserState penEraserStateCopy();
  int ctrlWndId() const;
  float dpiScale() const;
  float displayScale() const;
  bool isScene() const;
  bool isSceneBehind() const;
  std::vector<PptWindowInfo> pptList() const;
  qint64 slideShowWindow() const;
  bool pptTimerActive() const { return pptTimer_.isActive(); }

  static bool isWpsSlideShow(const std::string& className, const std::string& title);
  static bool isPresentationEditWindow(const std::string& className, const std::string& title);
  static int pageTypeToCtrlWndId(const std::string& pageType);

  void setupDisplay();
  void switchTools(const QString& word);
  void updatePenState();
  void showConfirm(const QString& type, const QString& message);
  // The open dialog and the first-use guide close (a pen press on the overlay).
  void closeChildDialogs();
  // A new teacher's first-use guide: see showGuide.
  void showGuide();
  void updateLoginInfo(bool loggedIn);
  // True: keeps the page's root window (for the two calls below) and makes the
  // drawing window its owner.
  void setRootOwner(bool flag);
  void setRootOwnerTopmost(bool flag);
  // While no scene is up, puts the root window kept by setRootOwner on top.
  void raiseRootWindow();
  void setFullScreenState(const std::string& pageType, int fullScreen);
  // On the bus thread: the add-in's presentation list.
  void updatePptInfo(const std::string& json);
  void onPptIconClick(const QString& id);
  void gotoDesktop(bool hideSpotlight);
  // May run on the bus thread: touches no window. True when a running focus tool of
  // this desktop session was told to show or a new one was started.
  bool openSpotlight(bool fromEbook);
  // The page hid the strip for the focus tool (聚焦): the strip comes back when no
  // focus window shows within kFocusAnswerMs, and stays hidden while one does.
  void awaitFocusWindow();
  static constexpr int kFocusAnswerMs = 700;
  // The control-window id of the focus tool's window.
  static constexpr int kFocusWindowId = 12;
  void openAiRecording();
  void clearImageWindows();
  // The screen's size, work area or DPI changed (from the drawing window).
  void onDisplayChanged() { emit displayChanged(); }

  bool event(QEvent* event) override;

  WndController();
  ~WndController() override;

 signals:
  void displayChanged();

 public slots:
  void checkPptList();
  void checkFullScreenState();

 private:
  void handleCtrlWndChanged();
  void closeGuide();
  void updateSceneType(int id, bool searchBehind);
  void findFullScreenWindowBehind();
  bool updateFullScreenList();
  void handleSwitchTools(const QString& word, int colorIndex);
  bool isFullScreenId(int id);
  void callRoot(const char* name, const QVariantList& args = QVariantList());
  void putRootWindowOnTop();
  bool focusWindowShown();
  void focusWindowDidNotAnswer();

  QObject* root_ = nullptr;
  QPointer<QWindow> rootWindow_;  // kept by setRootOwner
  platform::DesktopWindows* desktop_ = nullptr;
  std::unique_ptr<platform::DesktopWindows> ownDesktop_;
  WindowWatcher* watcher_ = nullptr;
  PptWndController pptWndController_;

  mutable std::recursive_mutex stateMutex_;  // pen states and ctrlWndId
  PenEraserState boardPenState_;
  PenEraserState overlayPenState_;
  int ctrlWndId_ = 32;

  qint64 behindWindow_ = 0;
  qint64 slideShowWindow_ = 0;
  qint64 ctrlWndHandle_ = 0;
  quint64 drawWindow_ = 0;
  qint64 boardWindow_ = 0;
  bool isScene_ = false;
  bool behindFound_ = false;
  bool fullScreenShown_ = false;
  bool pptWindowsCreated_ = false;
  bool firstBoardView_ = true;
  float displayScale_ = 1.0f;
  float dpiScale_ = 1.0f;

  mutable std::recursive_mutex mutex_;  // pptList, fullScreenById, fullScreenWindows
  std::map<int, int> fullScreenById_;
  std::vector<qint64> fullScreenWindows_;
  std::vector<PptWindowInfo> pptList_;

  QString sceneWord_;              // the last scene word, told to the page or kept from it
  bool stripHiddenForFocus_ = false;  // by 聚焦, until the focus window comes in front
  // The scene the page was told when the focus tool gave the strip back while its window
  // still counted as in front (the scene of the window behind it), until the next change.
  std::optional<QString> sceneOfStripBackOverFocus_;
  // The teacher's presses since the first-use guide was asked for; null while no
  // guide is up (or without a display to watch).
  std::unique_ptr<platform::UserPresses> guidePresses_;

  QTimer pptTimer_;
  QTimer fullScreenTimer_;
  QTimer focusAnswerTimer_;
};
