#include "slidehud/overlay_layout.h"

namespace slidehud {

OverlayLayout computeLayout(int left, int right, int bottom, int toolbarHeight, bool bLeft) {
  const double c = toolbarHeight / double(kBaseToolbarHeight);
  const double L = left, R = right, B = bottom;
  auto rect = [](double x, double y, double w, double h) {
    return WindowRect{int(x), int(y), int(w), int(h)};
  };
  OverlayLayout out;
  out.scale = c;
  if (bLeft) {
    out.goback = rect(L, B - 86 * c, 94 * c, 86 * c);
    out.exch = rect(L + 94 * c, B - 86 * c, 86 * c, 86 * c);
    out.pageCtl = rect(R - 246 * c, B - 86 * c, 246 * c, 86 * c);
    out.preview = rect(R - 246 * c, 20 * c, 246 * c, B - 118 * c);
  } else {
    out.goback = rect(R - 94 * c, B - 86 * c, 94 * c, 86 * c);
    out.exch = rect(R - 180 * c, B - 86 * c, 86 * c, 86 * c);
    out.pageCtl = rect(L, B - 86 * c, 246 * c, 86 * c);
    out.preview = rect(L, 20 * c, 246 * c, B - 118 * c);
  }
  return out;
}

}  // namespace slidehud
