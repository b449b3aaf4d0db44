#pragma once
// Other programs' top-level windows as the toolbar and the overlay library see
// them: the stacking list with class names and titles, and the few things done to
// them. The X11 implementation lives in platform/x11 (make_x11_desktop_windows);
// SimulatedDesktop serves the unit tests.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

using WindowId = std::uint64_t;  // the X11 window id; 0 is no window

struct DesktopWindow {
  WindowId id = 0;
  std::string className;  // UTF-8; on X11 the class part of WM_CLASS
  std::string title;      // UTF-8
  bool visible = false;   // mapped and not hidden
  bool minimised = false;
  bool ownProcess = false;  // belongs to the calling process
  bool dock = false;        // a dock or panel (the taskbar)
  bool operator==(const DesktopWindow& o) const {
    return id == o.id && className == o.className && title == o.title && visible == o.visible &&
           minimised == o.minimised && ownProcess == o.ownProcess && dock == o.dock;
  }
};

class DesktopWindows {
 public:
  virtual ~DesktopWindows() = default;
  // Top-level client windows, topmost first, the windows the suite keeps on top
  // among them (before the others, as they lie above). Docks are not listed.
  virtual std::vector<DesktopWindow> topLevelWindows() = 0;
  // The window the user works in, 0 when none.
  virtual WindowId activeWindow() = 0;
  // The window still exists (its attributes can be read).
  virtual bool exists(WindowId id) = 0;
  // Restores a minimised window and makes it the active, raised one.
  virtual bool restoreAndActivate(WindowId id) = 0;
  // Minimises every normal window of other processes; this process's stay.
  virtual void minimiseOthers() = 0;
  // Hides or shows dock windows (the taskbar); false when there are none.
  virtual bool showDocks(bool show) = 0;
};

// An in-memory desktop: the test lays out windows, the code under test walks
// them and the test reads back what was done.
class SimulatedDesktop : public DesktopWindows {
 public:
  // Adds a window on top of the stack and returns its id.
  WindowId add(const std::string& className, const std::string& title, bool visible = true,
               bool minimised = false, bool ownProcess = false);
  WindowId addDock(const std::string& className = "Dock");
  void remove(WindowId id);
  void raise(WindowId id);
  void setTitle(WindowId id, const std::string& title);
  void setVisible(WindowId id, bool visible);
  void setMinimised(WindowId id, bool minimised);
  void setActive(WindowId id);
  DesktopWindow window(WindowId id) const;  // id 0 when unknown

  std::vector<DesktopWindow> topLevelWindows() override;
  WindowId activeWindow() override;
  bool exists(WindowId id) override;
  bool restoreAndActivate(WindowId id) override;
  void minimiseOthers() override;
  bool showDocks(bool show) override;

  bool docksShown() const;
  int minimiseOthersCalls() const;

 private:
  mutable std::mutex mutex_;
  std::vector<DesktopWindow> stack_;  // bottom to top, docks included
  WindowId next_id_ = 0x1000001;
  WindowId active_ = 0;
  bool docks_shown_ = true;
  int minimise_others_calls_ = 0;
};

}  // namespace platform
