// The exported C functions over the process-wide controller.
#include <memory>
#include <mutex>
#include <vector>

#include "slidehud/main_progress.h"
#include "slidehud/overlay_log.h"
#include "slidehud/slidehud.h"

#define SLIDEHUD_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

OverlayLog& hudLog() { return OverlayLog::instance(); }

std::mutex g_mutex;  // guards the two below, never held while calling the controller
std::shared_ptr<slidehud::AbstractMainProgress> g_controller;
std::vector<WId> g_handles;

std::shared_ptr<slidehud::AbstractMainProgress> controller(const char* caller) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_controller) hudLog().error(caller, "called before init or after uninit");
  return g_controller;
}

}  // namespace

SLIDEHUD_EXPORT void init(int processId) {
  std::shared_ptr<slidehud::AbstractMainProgress> c;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_controller) g_controller = std::make_shared<slidehud::MainProgress>();
    c = g_controller;
  }
  c->init(processId);
}

SLIDEHUD_EXPORT void createWindows(int parent) {
  if (auto c = controller("createWindows")) {
    std::vector<WId> handles;
    c->createWindows(handles, static_cast<WId>(static_cast<unsigned int>(parent)));
    std::lock_guard<std::mutex> lock(g_mutex);
    g_handles = handles;
  }
}

SLIDEHUD_EXPORT uintptr_t getWindowHWND(unsigned index) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return index < g_handles.size() ? static_cast<uintptr_t>(g_handles[index]) : 0;
}

SLIDEHUD_EXPORT void showAllWindows(void) {
  if (auto c = controller("showAllWindows")) c->showAllWindows();
}

SLIDEHUD_EXPORT void hideAllWindows(void) {
  if (auto c = controller("hideAllWindows")) c->hideAllWindows();
}

SLIDEHUD_EXPORT void deleteAllWindows(void) {
  if (auto c = controller("deleteAllWindows")) {
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      g_handles.clear();  // the ids of destroyed windows are never handed out
    }
    c->deleteAllWindows();
  }
}

SLIDEHUD_EXPORT void uninit(void) {
  std::shared_ptr<slidehud::AbstractMainProgress> c;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    c.swap(g_controller);
    g_handles.clear();
  }
  if (!c) {
    hudLog().error("uninit", "called before init or after uninit");
    return;
  }
  c->uninit();
  // the controller, with any windows it still holds, goes here
}

SLIDEHUD_EXPORT int exec(void) {
  if (auto c = controller("exec")) return c->exec();
  return -1;
}
