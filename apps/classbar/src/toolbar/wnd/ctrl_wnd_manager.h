#pragma once
// The foreground-window watcher: a worker thread walks the desktop's top-level
// windows every 200 ms from the top, takes the first visible, not minimised
// watched window (by class name or title), and when its class name or title changed
// maps it to a control-window id and posts a CtrlWndChangedEvent to the hub.
//
// Titles and class names are UTF-8 and compared byte for byte.
#include <QObject>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"
#include "common/cm_thread.h"

class QCoreApplication;
namespace platform {
class Clock;
class DesktopWindows;
}  // namespace platform

// The overlay's page sets of image windows: one set per image-window title.
class SceneSetRegistry {
 public:
  virtual ~SceneSetRegistry() = default;
  virtual void addSceneSet(const std::string& title) = 0;
  virtual void removeSceneSet(const std::string& title) = 0;
};

class CtrlWndManager : public CCmThread, public WindowWatcher {
 public:
  // `desktop`: the windows to walk (the X11 desktop on a connection of the watcher's
  // own when null at start()); `receiver`: where the events go (the hub when null);
  // `clock`: times the verbose pass (the steady clock when null).
  explicit CtrlWndManager(std::unique_ptr<platform::DesktopWindows> desktop = nullptr,
                          QObject* receiver = nullptr, const platform::Clock* clock = nullptr);
  ~CtrlWndManager() override;

  // Builds the watch set and starts the thread.
  bool start();
  // Ends the loop (tests and exit) and waits for the thread.
  void requestStop();

  // One walk of the windows; `verbose` adds the debug lines of the pass. True when
  // the window in front changed and an event was posted.
  bool runPass(bool verbose);

  // Computes the id from the stored title and class name, stores and posts it.
  int updateCtrlWndId();
  // The id for a window in front; image titles come from addImageWindow.
  int ctrlWndIdFor(const std::string& title, const std::string& className);

  // At most kMaxImageWindows titles are watched until the next clear.
  void addImageWindow(const std::string& title) override;
  static constexpr std::size_t kMaxImageWindows = 64;
  void clearImageWindows() override;
  void setSceneSets(SceneSetRegistry* registry);

  // The watched strings (class names and titles); built by start(), or here.
  void buildWatchSet();
  bool isWatched(const std::string& text);
  int ctrlWndId() const { return ctrlWndId_; }
  // Tests: whether another thread holds the watch-set lock right now.
  bool watchLockBusy();

  static constexpr int kPassIntervalMs = 200;
  static constexpr std::int64_t kVerboseIntervalMs = 10000;

 protected:
  int threadProc() override;

 private:
  std::unique_ptr<platform::DesktopWindows> desktop_;
  QObject* receiver_;
  const platform::Clock* clock_;
  SceneSetRegistry* sceneSets_ = nullptr;
  CCmEvent stopEvent_;

  std::mutex mutex_;  // watchSet_ and imageTitles_; taken before the overlay's lock
  std::unordered_set<std::string> watchSet_;
  std::unordered_set<std::string> imageTitles_;

  // The window in front, touched by the watcher thread alone.
  std::uint64_t handle_ = 0;
  std::string className_ = "desktop";
  std::string title_ = "桌面";
  int ctrlWndId_ = 32;
};

// Creates the program's watcher (once), hands it to the hub and starts it; it is
// stopped when the application is about to quit. Offscreen there is no desktop to
// walk and no thread is started. Returns the watcher.
CtrlWndManager* startCtrlWndManager(QCoreApplication* app);
