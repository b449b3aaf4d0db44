#include "apps/spotlight/src/spotlight/actions/focus_actions.h"

#include <vector>

#include "apps/spotlight/src/spotlight/actions/board_place.h"
#include "apps/spotlight/src/spotlight/actions/class_send.h"
#include "apps/spotlight/src/spotlight/mq/bus_sender.h"
#include "apps/spotlight/src/spotlight/mq/bus_words.h"
#include "common/image/image_files.h"
#include "logging/log_stream.h"
#include "platform/paths.h"

namespace spotlight {
namespace {

// Captures of at most this many bytes of pixels are written without encoder settings.
constexpr size_t kEncoderMinBytes = 200;

bool cut(const char* who, const std::string& programDir, const FocusRect& rect,
         const std::string& target, const std::vector<int>& params) {
  const std::string source = captureFilePath(programDir);
  if (cm::cropImage(source, target, rect.left, rect.top, rect.right, rect.bottom, params,
                    params.empty() ? 0 : kEncoderMinBytes))
    return true;
  LOGS_INFO << who << "----截图失败: " << source << " (" << rect.left << "," << rect.top << ","
            << rect.right << "," << rect.bottom << ") -> " << target << std::endl;
  return false;
}

std::string newCutFile(const std::string& programDir, uint32_t tick) {
  platform::make_dirs(programDir + "/cache");
  return cutFilePath(programDir, tick);
}

}  // namespace

std::string captureFilePath(const std::string& programDir) { return programDir + "/focus_full.bmp"; }

std::string insertPictureToBoard(BusSender& bus, const std::string& programDir,
                                 const FocusRect& rect, const ScreenSize& screen, uint32_t tick) {
  std::string target = newCutFile(programDir, tick);
  if (!cut("ToolWnd::insertToBoard()", programDir, rect, target, {})) {
    target.clear();
  } else {
    const BoardPlace place = boardPlace(screen.width, screen.height, rect.width(), rect.height(),
                                        screen.dpiX, screen.dpiY);
    bus.insertImageToBoard(target, place.left, place.top, place.width, place.height);
  }
  bus.sendToolbarDirective(kShowToolbar);
  bus.sendToolbarDirective(kSelectTool);
  return target;
}

bool sendRectToClass(BusSender& bus, const std::string& programDir, const FocusRect& rect,
                     int kind, uint32_t tick) {
  const std::string target = newCutFile(programDir, tick);
  if (!cut("ToolWnd::sendToClass()", programDir, rect, target, {cm::kJpegQuality, 20}))
    return false;
  return sendPictureToClass(bus, kind, target, newGuidText());
}

SavedScreenshot saveRectToDesktop(const QImage& capture, const std::string& desktop,
                                  const std::string& today, ShotState& state,
                                  const FocusRect& rect, bool zoomed) {
  const ScreenshotName name = nextScreenshot(desktop, today, state);
  state = name.next;
  SavedScreenshot saved{name.path, false};
  if (zoomed) return saved;
  saved.written = cm::cropPicture(capture, name.path, rect.left, rect.top, rect.right, rect.bottom,
                                  {cm::kJpegQuality, 50}, kEncoderMinBytes);
  if (!saved.written)
    LOGS_INFO << "ToolWnd::saveScreenshot()----截图失败: (" << rect.left << "," << rect.top << ","
              << rect.right << "," << rect.bottom << ") -> " << name.path << std::endl;
  return saved;
}

}  // namespace spotlight
