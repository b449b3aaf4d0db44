#include "apps/spotlight/src/spotlight/actions/board_place.h"

#include "platform/qt/display_info.h"

namespace spotlight {

void scaleForDpi(DpiPoint& point, int direction, double dpiX, double dpiY) {
  if (dpiX != dpiY) return;
  const float factor = static_cast<float>(dpiX) / 96.0f;
  if (!(factor > 0.0f)) return;
  if (direction <= 0) {
    point.x = static_cast<int>(point.x / factor);
    point.y = static_cast<int>(point.y / factor);
  } else {
    point.x = static_cast<int>(point.x * factor);
    point.y = static_cast<int>(point.y * factor);
  }
}

void scaleForDpi(DpiPoint& point, int direction) {
  const platform::DisplayInfo* screen = platform::DisplayInfo::instance();
  scaleForDpi(point, direction, screen->logicalDpiX(), screen->logicalDpiY());
}

BoardPlace boardPlace(int screenWidth, int screenHeight, int w, int h, double dpiX, double dpiY) {
  DpiPoint position{screenWidth / 2 - w / 2, screenHeight / 2 - h / 2};
  scaleForDpi(position, -1, dpiX, dpiY);
  return BoardPlace{position.x, position.y, w, h};
}

}  // namespace spotlight
