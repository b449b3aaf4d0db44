// The focus window's actions with the rectangle's picture: save to the desktop,
// insert into the whiteboard, send to the class; and the interaction bar's button.
#include "apps/spotlight/src/spotlight/actions/focus_actions.h"
#include "apps/spotlight/src/spotlight/date_time.h"
#include "apps/spotlight/src/spotlight/mq/bus_words.h"
#include "apps/spotlight/src/spotlight/tool_wnd.h"
#include "logging/log_stream.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/qt/display_info.h"
#include "platform/thread.h"

namespace spotlight {

namespace {

// The tick count the work files are named by.
uint32_t tickCount() { return static_cast<uint32_t>(platform::monotonic_ms()); }

}  // namespace

void ToolWnd::closeInteractBar() {
  setInteractSelected(false);
  setShown("horInteract", false);
  setShown("horInteract_h", false);
}

void ToolWnd::clickSave() {
  closeInteractBar();
  saveScreenshot();
  delayedExit();
}

void ToolWnd::clickExplain() {
  closeInteractBar();
  insertToBoard();
}

void ToolWnd::clickInteract() {
  if (!loggedIn_) {
    showToast("请先登录！", 3, 250, 1);
    return;
  }
  skinwin::Control* bar = control(scaleClass_ == 2 ? "horInteract_h" : "horInteract");
  const bool visible = !(bar && bar->isVisible());
  setInteractSelected(visible);
  setShown("horInteract", visible);
  setShown("horInteract_h", visible);
}

void ToolWnd::saveScreenshot() {
  // The day may have turned since the window was made: its pictures start at 1.
  ShotState state{today_, shotIndex_};
  // Cut from the picture the window shows: the capture's file may still be on its way
  // to the disk, and reading it back would cost a busy machine a few hundred ms.
  const SavedScreenshot saved = saveRectToDesktop(capture_, platform::desktop_dir(),
                                                  DateTime().format("%m%d"), state,
                                                  focusRect(), zoomed_);
  today_ = state.date;
  shotIndex_ = state.index;
  LOGS_INFO << "ToolWnd::saveScreenshot()----" << saved.path << (saved.written ? " 已保存" : " 未保存")
            << std::endl;
  if (zoomed_) {
    showToast("截图保存失败", 2, 320, 3);
  } else {
    resetAndHide();
    if (saved.written) showToast("截图已保存至桌面", 2, 320, 0);
    else showToast("截图保存失败", 2, 320, 3);
  }
  directive(kShowToolbar);
  storeShotStateAside();
}

void ToolWnd::storeShotStateAside() {
  // The settings file is replaced whole and flushed to the disk, which on a busy disk
  // takes hundreds of ms: written beside, the notice shows meanwhile. One store at a
  // time, in the order of the saves.
  finishShotStateStore();
  const std::string path = configPath_;
  const ShotState state{today_, shotIndex_};
  shotStateStore_ = platform::start_thread([path, state] {
    if (!storeShotState(path, state))
      LOGS_INFO << "ToolWnd::saveScreenshot()----config.ini 写入失败: " << path << std::endl;
  });
}

void ToolWnd::insertToBoard() {
  finishCaptureFile();
  if (bus_) {
    const platform::DisplayInfo* display = platform::DisplayInfo::instance();
    const QRect screen = display->geometry();
    const ScreenSize size{screen.width(), screen.height(), display->logicalDpiX(),
                          display->logicalDpiY()};
    insertPictureToBoard(*bus_, programDir_, focusRect(), size, tickCount());
  }
  resetAndHide();
}

void ToolWnd::sendToClass(int kind) {
  finishCaptureFile();
  if (bus_) sendRectToClass(*bus_, programDir_, focusRect(), kind, tickCount());
  closeInteractBar();
  paintManager().invalidateAll();
  directive(kShowToolbar);
  exitFocus();
}

}  // namespace spotlight
