#pragma once
// Where the four overlay windows go: along the bottom edge of the screen, sized in
// proportion to the classroom toolbar (78 pixels high at scale 1). The end-show and
// switch-side buttons share one bottom corner, the page control takes the other and
// the thumbnail strip stands above the page control.

namespace slidehud {

struct WindowRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const WindowRect& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};

struct OverlayLayout {
  double scale = 1.0;  // toolbar height / 78: the pages' "bSize"
  WindowRect goback;   // end-show button
  WindowRect exch;     // switch-side button
  WindowRect pageCtl;  // page control
  WindowRect preview;  // thumbnail strip
};

constexpr int kBaseToolbarHeight = 78;

// left, right and bottom of the screen area; bLeft puts the buttons at the left.
// Each value is computed in double and truncated on its own.
OverlayLayout computeLayout(int left, int right, int bottom, int toolbarHeight, bool bLeft);

}  // namespace slidehud
