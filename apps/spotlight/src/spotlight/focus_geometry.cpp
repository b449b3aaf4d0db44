#include "apps/spotlight/src/spotlight/focus_geometry.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <climits>

namespace spotlight {

int hitTest(const FocusRect& r, FocusPoint p, FocusPoint* handle) {
  const int cx = r.left + (r.right - r.left) / 2;
  const int cy = r.top + (r.bottom - r.top) / 2;
  if (cx == 0 && cy == 0) return kDragNone;
  const int b = (r.width() > 150 && r.height() > 150) ? 20 : 10;
  struct Handle {
    int type;
    FocusPoint at;
  };
  const Handle handles[] = {
      {1, {r.left, r.top}},   {2, {cx, r.top}},   {3, {r.right, r.top}},
      {4, {r.left, cy}},      {6, {r.left, r.bottom}}, {7, {cx, r.bottom}},
      {5, {r.right, cy}},     {8, {r.right, r.bottom}},
  };
  for (const Handle& h : handles) {
    if (p.x >= h.at.x - b && p.x < h.at.x + b && p.y >= h.at.y - b && p.y < h.at.y + b) {
      if (handle) *handle = h.at;
      return h.type;
    }
  }
  if (r.contains(p)) {
    if (handle) *handle = {r.left, r.top};
    return kDragMove;
  }
  return kDragNone;
}

int guessDragType(const std::vector<FocusPoint>& trail, FocusPoint* first) {
  if (trail.size() < 5) return kDragNone;
  const FocusPoint f = trail.front();
  const FocusPoint l = trail.back();
  if (first) *first = f;
  if (l.x == f.x) return l.y > f.y ? 7 : (l.y < f.y ? 2 : kDragNone);
  if (l.x < f.x) return l.y > f.y ? 6 : (l.y < f.y ? 1 : 4);
  return l.y > f.y ? 8 : (l.y < f.y ? 3 : 5);
}

bool pressAt(DragState& s, FocusPoint point, bool framed) {
  if (s.dragging) return false;
  FocusPoint handle;
  const int type = hitTest(s.rect, point, &handle);
  s.dragType = type;
  s.dragging = true;
  s.beginMouse = point;
  s.beginRect = type == kDragNone ? FocusPoint{} : handle;
  if (framed) {
    if (type == kDragNone) s.dragging = false;
    return false;
  }
  if (point.x == 0 && point.y == 0) s.dragType = kDragNone;
  s.rect = {point.x, point.y, point.x, point.y};
  s.trail.clear();
  return true;
}

bool moveTo(DragState& s, FocusPoint point, int width, int height, bool* showFrame,
            FocusPoint* handleAt) {
  if (showFrame) *showFrame = false;
  if (s.dragType == kDragNone) {
    FocusPoint first;
    s.dragType = guessDragType(s.trail, &first);
    s.beginRect = s.dragType == kDragNone ? FocusPoint{} : first;
  }
  if (!s.dragging) return false;
  s.trail.push_back(point);
  FocusRect& r = s.rect;
  const int t = s.dragType;
  FocusPoint p{point.x - (s.beginMouse.x - s.beginRect.x), point.y - (s.beginMouse.y - s.beginRect.y)};
  // Minimum size 40, the opposite side staying.
  if ((t == 1 || t == 4 || t == 6) && r.right != 0 && p.x > r.right - 40) p.x = r.right - 40;
  if ((t == 3 || t == 5 || t == 8) && p.x < r.left + 40) p.x = r.left + 40;
  if ((t == 1 || t == 2 || t == 3) && r.bottom != 0 && p.y > r.bottom - 40) p.y = r.bottom - 40;
  if ((t == 6 || t == 7 || t == 8) && p.y < r.top + 40) p.y = r.top + 40;
  const int w = r.width();
  const int h = r.height();
  p.x = std::clamp(p.x, 0, width);
  p.y = std::clamp(p.y, 0, height);
  if (t == kDragMove) {
    if (p.x + w > width) p.x = width - w;
    if (p.y + h > height) p.y = height - h;
  }
  if (t == 1 || t == 4 || t == 6) r.left = p.x;
  if (t == 3 || t == 5 || t == 8) r.right = p.x;
  if (t == 1 || t == 2 || t == 3) r.top = p.y;
  if (t == 6 || t == 7 || t == 8) r.bottom = p.y;
  if (t == kDragMove) r = {p.x, p.y, p.x + w, p.y + h};
  if (handleAt) *handleAt = p;
  if (s.trail.size() > 5) {
    if (r.width() < 40) r.right = r.left + 40;
    if (r.height() < 40) r.bottom = r.top + 40;
    if (showFrame) *showFrame = true;
  }
  return true;
}

FocusPoint barPosition(const FocusRect& r, int barW, int barH, int interactH, int screenW,
                       int screenH) {
  FocusPoint at;
  at.x = r.left + (r.width() - barW) / 2;
  if (r.bottom < screenH - barH)
    at.y = r.bottom;
  else if (r.top > barH)
    at.y = r.top - interactH;
  else
    at.y = r.top + 20;
  if (at.x < 0)
    at.x = 0;
  else if (at.x + barW > screenW)
    at.x = screenW - barW;
  return at;
}

FocusRect zoomTarget(const FocusRect& r, int W, int H) {
  int w3 = 3 * r.width();
  int h3 = 3 * r.height();
  if (w3 <= 0 || h3 <= 0) return {W / 2, H / 2, W / 2, H / 2};
  const double ratio = static_cast<double>(w3) / h3;
  if (W < w3) {
    w3 = W;
    h3 = static_cast<int>(W / ratio);
  }
  if (H < h3) {
    h3 = H;
    w3 = static_cast<int>(H * ratio);
  }
  return {(W - w3) / 2, (H - h3) / 2, (W + w3) / 2, (H + h3) / 2};
}

double nextZoomProgress(double progress) { return 0.8 * progress + 0.2; }

FocusRect zoomStepRect(const FocusRect& f, const FocusRect& z, double p) {
  return {static_cast<int>(f.left - (f.left - z.left) * p), static_cast<int>(f.top - (f.top - z.top) * p),
          static_cast<int>(f.right - (f.right - z.right) * p),
          static_cast<int>(f.bottom - (f.bottom - z.bottom) * p)};
}

int scaleClassForWidth(int width) { return width <= 1024 ? 0 : (width < 2560 ? 1 : 2); }

GuideFrame normaliseGuideFrame(GuideFrame f) {
  if (f.row > 10 || f.row < 1) {
    f.row = 1;
    f.column = 1;
  }
  if (f.column > 6) {
    f.row += 1;
    f.column = 1;
    if (f.row > 10) f.row = 1;  // no frame from beyond the sheet
  }
  if (f.column < 1) f.column = 1;
  return f;
}

std::string guideImageAttr(GuideFrame f, int x, int y) {
  char text[160];
  std::snprintf(text, sizeof text, "file='focus/guide.png' source='%d,%d,%d,%d' dest='%d,%d,%d,%d'",
                (f.column - 1) * 720, (f.row - 1) * 540, f.column * 720, f.row * 540, x, y, x + 720,
                y + 540);
  return text;
}

int parseShotIndex(const std::string& text) {
  const char* s = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(s, &end, 10);
  if (end == s || errno == ERANGE || v <= 0 || v > INT_MAX) return 1;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return 1;
  return static_cast<int>(v);
}

}  // namespace spotlight
