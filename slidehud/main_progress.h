#pragma once
// The overlay's controller: owns the four windows and the ZeroMQ link, decides when
// the windows show (both the host's showAllWindows and the add-in's "presentShow"
// with a finished login, in either order), lays them out and turns the teacher's
// clicks into words for the add-in.
//
// Threads: the host calls the interface; the link's threads call the handlers of
// incoming words; the windows live on the GUI thread (the application object's,
// where createWindows runs). Every piece of window work runs there: from another
// thread it is queued to the application object and skipped if the controller is
// gone by then. Fields read across threads are atomics.
#include "slidehud/boost_signals.h"

#include <QString>
#include <QtGui/qwindowdefs.h>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "slidehud/json_file.h"
#include "slidehud/zmq_manager.h"

namespace platform {
class DesktopWindows;
}

namespace slidehud {

class GobackWindow;
class PageCtlWindow;
class PreivewWindow;
class ExchWindow;

class AbstractMainProgress {
 public:
  virtual ~AbstractMainProgress() = default;
  virtual void init(int processId) = 0;
  virtual void createWindows(std::vector<WId>& handles, WId parent) = 0;
  virtual void showAllWindows() = 0;
  virtual void hideAllWindows() = 0;
  virtual void deleteAllWindows() = 0;
  virtual void uninit() = 0;
  virtual int exec() = 0;
};

struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

class MainProgress : public AbstractMainProgress, public std::enable_shared_from_this<MainProgress> {
 public:
  MainProgress();
  ~MainProgress() override;
  MainProgress(const MainProgress&) = delete;
  MainProgress& operator=(const MainProgress&) = delete;

  void init(int processId) override;
  void createWindows(std::vector<WId>& handles, WId parent) override;
  void showAllWindows() override;
  void hideAllWindows() override;
  void deleteAllWindows() override;
  void uninit() override;
  int exec() override;
  // Places the windows for a toolbar of `height` pixels; with placeOnly the buttons
  // are moved without being shown. GUI thread.
  virtual void layoutAllWindows(int height, bool placeOnly);

  // Incoming words (link threads).
  void onSlideShowBegin(int currentIndex, int pageSize, RECT rect, double dpix, double dpiy,
                        bool loginFinish);
  void onSlideShowEnd();
  void onSideShowNext(int pageIndex);
  void onThumbnailGeneration(int page, std::string path);
  void onProgramExit();
  void onToolbarHeightChange(int height, int fullHeight);

  // Window actions (GUI thread).
  void sendGoBack();
  void sendClickNext();
  void sendClickForward();
  void togglePreview();
  void sendGoToPage(int index);
  void toggleLeft();
  void sendPreviewShow();
  void sendPreviewHide();
  void closePreview();

  // Where createWindows asks whether the host's handle is a window. Null (the
  // default) uses the X display.
  static void setDesktopWindows(std::shared_ptr<platform::DesktopWindows> desktop);

  // For tests.
  GobackWindow* gobackWindow() const { return m_goback.get(); }
  PageCtlWindow* pageCtlWindow() const { return m_pageCtl.get(); }
  PreivewWindow* previewWindow() const { return m_preview.get(); }
  ExchWindow* exchWindow() const { return m_exch.get(); }
  bool isLeft() const { return m_bLeft; }
  bool hasLink() const;
  int toolbarHeight() const { return m_toolbarHeight; }

 private:
  // Runs `work` on the GUI thread: at once when called there, else queued.
  void onGui(std::function<void(MainProgress&)> work);
  void send(const std::string& word, const std::string& pageIndex = std::string());
  std::shared_ptr<ZmqManager> link() const;
  void connectLink(ZmqManager& link);
  void showNow();

  std::shared_ptr<GobackWindow> m_goback;
  std::shared_ptr<PageCtlWindow> m_pageCtl;
  std::shared_ptr<PreivewWindow> m_preview;
  std::shared_ptr<ExchWindow> m_exch;
  std::shared_ptr<ZmqManager> m_zmq;
  mutable std::mutex m_zmqMutex;  // guards m_zmq, never held while calling it
  std::string m_logDir;
  ScreenRect m_screenRect;
  QString m_importPath;
  std::atomic<int> m_pageSize{1};
  std::atomic<int> m_currentIndex{1};
  std::atomic<bool> m_bLeft{true};
  JsonFile m_config;
  std::mutex m_configMutex;
  bool m_bUninit = true;
  std::atomic<bool> m_bWindowsCreated{false};
  int m_processId = 0;
  std::atomic<bool> m_bLogin{false};
  std::atomic<bool> m_setLogn{false};
  std::mutex m_mutex;  // the test-and-set of m_setLogn
  std::atomic<int> m_toolbarHeight{78};
};

}  // namespace slidehud
