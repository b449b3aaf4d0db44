#pragma once
// Where a picture of the focus rectangle goes on the whiteboard: centred on the
// screen, the position in 96-dpi units, the size in device pixels.
namespace spotlight {

struct DpiPoint {
  int x = 0;
  int y = 0;
};

// Converts a point between device pixels and 96-dpi units: direction <= 0 divides
// by dpi / 96, > 0 multiplies (results truncated). With unequal horizontal and
// vertical DPI the point stays as it is.
void scaleForDpi(DpiPoint& point, int direction, double dpiX, double dpiY);
// The same with the primary screen's DPI (platform::DisplayInfo).
void scaleForDpi(DpiPoint& point, int direction);

struct BoardPlace {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// A w x h picture centred on a screen of the given size.
BoardPlace boardPlace(int screenWidth, int screenHeight, int w, int h, double dpiX, double dpiY);

}  // namespace spotlight
