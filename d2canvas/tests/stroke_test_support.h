#pragma once
// Shared pieces of the stroke drawer's tests: a drawer on an offscreen image, a view of
// its private state, and rasterising a geometry to measure it.
#include <QImage>
#include <QPainter>
#include <string>
#include <utility>
#include <vector>

#include "d2canvas/stroke_draw.h"

struct StrokeDrawInspector {
  static std::vector<std::string> Pieces(const CStrokeDraw& d) {
    std::vector<std::string> out;
    for (const CStrokeDraw::Piece& p : d.m_pieces) {
      std::string s;
      switch (p.kind) {
        case CStrokeDraw::Piece::Dot:
          s = "dot " + std::to_string(p.p[0]);
          break;
        case CStrokeDraw::Piece::Segment:
          s = "seg " + std::to_string(p.p[0]) + " " + std::to_string(p.p[1]);
          break;
        case CStrokeDraw::Piece::Quad:
          s = "quad " + std::to_string(p.p[0]) + " " + std::to_string(p.p[1]) + " " +
              std::to_string(p.p[2]);
          break;
        case CStrokeDraw::Piece::Cubic:
          s = "cubic " + std::to_string(p.p[0]) + " " + std::to_string(p.p[1]) + " " +
              std::to_string(p.p[2]) + " " + std::to_string(p.p[3]);
          break;
      }
      out.push_back(s);
    }
    return out;
  }
  static int LastDrawn(const CStrokeDraw& d) { return d.m_lastDrawn; }
  static IStroke* Stroke(const CStrokeDraw& d) { return d.m_stroke; }
  static float BgAlpha(const CStrokeDraw& d) { return d.m_bgAlpha; }
  static std::size_t Segments(const CStrokeDraw& d) { return d.m_segments.size(); }
};

namespace d2test {

inline std::vector<std::string> Pieces(const CStrokeDraw& d) {
  return StrokeDrawInspector::Pieces(d);
}
inline int LastDrawn(const CStrokeDraw& d) { return StrokeDrawInspector::LastDrawn(d); }
inline IStroke* StrokeInProgress(const CStrokeDraw& d) { return StrokeDrawInspector::Stroke(d); }
inline float BgAlpha(const CStrokeDraw& d) { return StrokeDrawInspector::BgAlpha(d); }

inline POINT Pt(int x, int y) {
  POINT p;
  p.x = x;
  p.y = y;
  return p;
}

inline std::vector<POINT> Points(std::initializer_list<std::pair<int, int>> xy) {
  std::vector<POINT> out;
  for (const auto& p : xy) out.push_back(Pt(p.first, p.second));
  return out;
}

// A drawer with a DC target on a transparent image, a black brush, inside a frame.
struct Canvas {
  explicit Canvas(PenType type, int w = 200, int h = 200)
      : image(w, h, QImage::Format_ARGB32_Premultiplied), draw(type) {
    image.fill(Qt::transparent);
    HDC dc = &image;
    RECT rect{0, 0, w, h};
    draw.CreateDcRenderTarget(dc, rect);
    draw.CreateSolidColorBrush(0x000000ul);
    draw.BeginDraw();
  }
  ~Canvas() { draw.EndDraw(); }

  QImage image;
  CStrokeDraw draw;
};

// The geometry filled in opaque black on a transparent image of the size.
inline QImage Rasterise(ID2D1Geometry* g, int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter painter(&img);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(g->Path(), Qt::black);
  return img;
}

// Covered area in pixels (coverage summed).
inline double FilledArea(ID2D1Geometry* g, int w, int h) {
  const QImage img = Rasterise(g, w, h);
  double sum = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) sum += qAlpha(img.pixel(x, y)) / 255.0;
  return sum;
}

inline bool Covered(ID2D1Geometry* g, float x, float y) {
  bool inside = false;
  g->FillContainsPoint(D2D1::Point2F(x, y), nullptr, D2D1_DEFAULT_FLATTENING_TOLERANCE, &inside);
  return inside;
}

}  // namespace d2test
