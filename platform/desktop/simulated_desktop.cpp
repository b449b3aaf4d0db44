#include "platform/desktop/desktop_windows.h"

#include <algorithm>

namespace platform {

WindowId SimulatedDesktop::add(const std::string& className, const std::string& title,
                               bool visible, bool minimised, bool ownProcess) {
  std::lock_guard<std::mutex> lock(mutex_);
  DesktopWindow w;
  w.id = next_id_++;
  w.className = className;
  w.title = title;
  w.visible = visible && !minimised;
  w.minimised = minimised;
  w.ownProcess = ownProcess;
  stack_.push_back(w);
  return w.id;
}

WindowId SimulatedDesktop::addDock(const std::string& className) {
  std::lock_guard<std::mutex> lock(mutex_);
  DesktopWindow w;
  w.id = next_id_++;
  w.className = className;
  w.visible = docks_shown_;
  w.dock = true;
  stack_.push_back(w);
  return w.id;
}

void SimulatedDesktop::remove(WindowId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  stack_.erase(std::remove_if(stack_.begin(), stack_.end(),
                              [id](const DesktopWindow& w) { return w.id == id; }),
               stack_.end());
  if (active_ == id) active_ = 0;
}

void SimulatedDesktop::raise(WindowId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::find_if(stack_.begin(), stack_.end(),
                         [id](const DesktopWindow& w) { return w.id == id; });
  if (it == stack_.end()) return;
  DesktopWindow w = *it;
  stack_.erase(it);
  stack_.push_back(w);
}

void SimulatedDesktop::setTitle(WindowId id, const std::string& title) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& w : stack_)
    if (w.id == id) w.title = title;
}

void SimulatedDesktop::setVisible(WindowId id, bool visible) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& w : stack_)
    if (w.id == id) w.visible = visible;
}

void SimulatedDesktop::setMinimised(WindowId id, bool minimised) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& w : stack_)
    if (w.id == id) {
      w.minimised = minimised;
      w.visible = !minimised;
    }
}

void SimulatedDesktop::setActive(WindowId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  active_ = id;
}

DesktopWindow SimulatedDesktop::window(WindowId id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& w : stack_)
    if (w.id == id) return w;
  return DesktopWindow();
}

std::vector<DesktopWindow> SimulatedDesktop::topLevelWindows() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<DesktopWindow> out;
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
    if (!it->dock) out.push_back(*it);
  return out;
}

WindowId SimulatedDesktop::activeWindow() {
  std::lock_guard<std::mutex> lock(mutex_);
  return active_;
}

bool SimulatedDesktop::exists(WindowId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::any_of(stack_.begin(), stack_.end(),
                     [id](const DesktopWindow& w) { return w.id == id; });
}

bool SimulatedDesktop::restoreAndActivate(WindowId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::find_if(stack_.begin(), stack_.end(),
                         [id](const DesktopWindow& w) { return w.id == id; });
  if (it == stack_.end()) return false;
  DesktopWindow w = *it;
  w.minimised = false;
  w.visible = true;
  stack_.erase(it);
  stack_.push_back(w);
  active_ = id;
  return true;
}

void SimulatedDesktop::minimiseOthers() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++minimise_others_calls_;
  for (auto& w : stack_)
    if (!w.ownProcess && !w.dock) {
      w.minimised = true;
      w.visible = false;
    }
}

bool SimulatedDesktop::showDocks(bool show) {
  std::lock_guard<std::mutex> lock(mutex_);
  bool any = false;
  for (auto& w : stack_)
    if (w.dock) {
      w.visible = show;
      any = true;
    }
  docks_shown_ = show;
  return any;
}

bool SimulatedDesktop::docksShown() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return docks_shown_;
}

int SimulatedDesktop::minimiseOthersCalls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return minimise_others_calls_;
}

}  // namespace platform
