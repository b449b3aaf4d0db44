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
  using Piece = CStrokeDraw::Piece;

  static std::string Describe(const Piece& p) {
    static const char* const kNames[] = {"dot", "seg", "quad", "cubic", "mark", "line", "curve"};
    std::string s = kNames[p.kind];
    const bool centre = p.kind == Piece::Line || p.kind == Piece::Curve;
    for (int k = 0; k < (centre ? 3 : 4); ++k)
      if (p.p[k] >= 0) s += " " + std::to_string(p.p[k]);
    if (centre) s += " w" + std::to_string(p.p[3]);
    return s;
  }
  static std::vector<std::string> Describe(const std::vector<Piece>& pieces) {
    std::vector<std::string> out;
    for (const Piece& p : pieces) out.push_back(Describe(p));
    return out;
  }
  // The kept pieces of the stroke in progress.
  static std::vector<std::string> Pieces(const CStrokeDraw& d) { return Describe(d.m_pieces); }
  // Records every piece the drawer makes while it lives.
  struct Recorder {
    explicit Recorder(CStrokeDraw& d) : draw(d) { draw.m_pieceLog = &log; }
    ~Recorder() { draw.m_pieceLog = nullptr; }
    std::vector<std::string> Take() {
      std::vector<std::string> out = Describe(log);
      log.clear();
      return out;
    }
    CStrokeDraw& draw;
    std::vector<Piece> log;
  };
  static int LastDrawn(const CStrokeDraw& d) { return d.m_lastDrawn; }
  // The band swept from a to b by the eraser (release it), or null.
  static ID2D1PathGeometry* Band(CStrokeDraw& d, const StrokePoint& a, const StrokePoint& b) {
    ID2D1PathGeometry* band = nullptr;
    d.CreateEraseLineGeometry(a, b, &band);
    return band;
  }
  static Direction GetDirection(CStrokeDraw& d, const StrokePoint& a, const StrokePoint& b) {
    return d.GetDirection(a, b);
  }
  static IStroke* Stroke(const CStrokeDraw& d) { return d.m_stroke; }
  static float BgAlpha(const CStrokeDraw& d) { return d.m_bgAlpha; }
  static std::size_t Segments(const CStrokeDraw& d) { return d.m_segments.size(); }
};

namespace d2test {

inline std::vector<std::string> Pieces(const CStrokeDraw& d) {
  return StrokeDrawInspector::Pieces(d);
}
using Recorder = StrokeDrawInspector::Recorder;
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

// A history entry's area as drawn: its fill, or its outline at its width.
inline QPainterPath EntryArea(const StrokeGeometry& entry) {
  QPainterPath path = entry.geometry->Path();
  if (!entry.fill) path = d2d::StrokeOutline(path, entry.width);
  return path;
}

inline bool Covered(ID2D1Geometry* g, float x, float y) {
  bool inside = false;
  g->FillContainsPoint(D2D1::Point2F(x, y), nullptr, D2D1_DEFAULT_FLATTENING_TOLERANCE, &inside);
  return inside;
}

}  // namespace d2test
