#include "d2canvas/tests/raster_oracle.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <sstream>

namespace d2test {

QPainterPath RandomCurvedPath(std::mt19937& rng, const QRectF& box, int pieces,
                              bool selfCrossing) {
  std::uniform_real_distribution<double> ux(box.left(), box.right());
  std::uniform_real_distribution<double> uy(box.top(), box.bottom());
  std::uniform_int_distribution<int> kind(0, 2);
  auto random = [&] { return QPointF(ux(rng), uy(rng)); };
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  if (!selfCrossing) {
    // A star-shaped figure around the centre: points at increasing angles.
    const QPointF c = box.center();
    const double rx = box.width() / 2, ry = box.height() / 2;
    std::uniform_real_distribution<double> ur(0.35, 1.0);
    const int n = pieces * 2;
    auto at = [&](int i) {
      const double a = 2 * M_PI * i / n;
      const double r = ur(rng);
      return QPointF(c.x() + r * rx * std::cos(a), c.y() + r * ry * std::sin(a));
    };
    path.moveTo(at(0));
    for (int i = 1; i < n; i += 2) path.quadTo(at(i), i + 1 < n ? at(i + 1) : path.elementAt(0));
    path.closeSubpath();
    return path;
  }
  path.moveTo(random());
  for (int i = 0; i < pieces; ++i) {
    switch (kind(rng)) {
      case 0:
        path.lineTo(random());
        break;
      case 1:
        path.quadTo(random(), random());
        break;
      default:
        path.cubicTo(random(), random(), random());
    }
  }
  path.closeSubpath();
  return path;
}

ID2D1PathGeometry* GeometryFromPath(ID2D1Factory* factory, const QPainterPath& path) {
  ID2D1PathGeometry* geometry = nullptr;
  factory->CreatePathGeometry(&geometry);
  ID2D1GeometrySink* sink = nullptr;
  geometry->Open(&sink);
  sink->SetFillMode(path.fillRule() == Qt::WindingFill ? D2D1_FILL_MODE_WINDING
                                                       : D2D1_FILL_MODE_ALTERNATE);
  auto pt = [](const QPainterPath::Element& e) {
    return D2D1::Point2F(static_cast<float>(e.x), static_cast<float>(e.y));
  };
  bool open = false;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.isMoveTo()) {
      if (open) sink->EndFigure(D2D1_FIGURE_END_CLOSED);
      sink->BeginFigure(pt(e), D2D1_FIGURE_BEGIN_FILLED);
      open = true;
    } else if (e.isLineTo()) {
      sink->AddLine(pt(e));
    } else if (e.isCurveTo()) {
      const D2D1_BEZIER_SEGMENT s{pt(e), pt(path.elementAt(i + 1)), pt(path.elementAt(i + 2))};
      sink->AddBezier(&s);
      i += 2;
    }
  }
  if (open) sink->EndFigure(D2D1_FIGURE_END_CLOSED);
  sink->Close();
  sink->Release();
  return geometry;
}

QImage Mask(const QPainterPath& path, const QSize& size) {
  // Painted five times larger, so the painter's own flattening of curves is five times
  // finer, then sampled at the centre of each pixel (the middle of a 5 x 5 block).
  constexpr int kScale = 5;
  QImage large(size * kScale, QImage::Format_Grayscale8);
  large.fill(0);
  QPainter p(&large);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.scale(kScale, kScale);
  p.fillPath(path, Qt::white);
  p.end();
  QImage mask(size, QImage::Format_Grayscale8);
  for (int y = 0; y < size.height(); ++y) {
    const uchar* row = large.constScanLine(y * kScale + kScale / 2);
    uchar* out = mask.scanLine(y);
    for (int x = 0; x < size.width(); ++x) out[x] = row[x * kScale + kScale / 2];
  }
  return mask;
}

QImage Mask(ID2D1Geometry* geometry, const QSize& size) { return Mask(geometry->Path(), size); }

QImage CombineMasks(const QImage& a, const QImage& b, D2D1_COMBINE_MODE mode) {
  QImage out(a.size(), QImage::Format_Grayscale8);
  for (int y = 0; y < a.height(); ++y) {
    const uchar* pa = a.constScanLine(y);
    const uchar* pb = b.constScanLine(y);
    uchar* po = out.scanLine(y);
    for (int x = 0; x < a.width(); ++x) {
      const bool ia = pa[x] > 127, ib = pb[x] > 127;
      bool in = false;
      switch (mode) {
        case D2D1_COMBINE_MODE_UNION:
          in = ia || ib;
          break;
        case D2D1_COMBINE_MODE_INTERSECT:
          in = ia && ib;
          break;
        case D2D1_COMBINE_MODE_XOR:
          in = ia != ib;
          break;
        case D2D1_COMBINE_MODE_EXCLUDE:
          in = ia && !ib;
          break;
      }
      po[x] = in ? 255 : 0;
    }
  }
  return out;
}

MaskComparison CompareMasks(const QImage& expected, const QImage& actual, int margin) {
  MaskComparison result;
  const int w = expected.width(), h = expected.height();
  auto in = [](const QImage& m, int x, int y) { return m.constScanLine(y)[x] > 127; };
  // Near an edge of either mask: a pixel within `margin` has the other value.
  auto nearEdge = [&](const QImage& m, int x, int y) {
    const bool v = in(m, x, y);
    for (int ny = std::max(0, y - margin); ny <= std::min(h - 1, y + margin); ++ny) {
      for (int nx = std::max(0, x - margin); nx <= std::min(w - 1, x + margin); ++nx) {
        if (in(m, nx, ny) != v) return true;
      }
    }
    return false;
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (nearEdge(expected, x, y) || nearEdge(actual, x, y)) continue;
      ++result.compared;
      if (in(actual, x, y) != in(expected, x, y)) {
        if (result.differing == 0) result.first = QPoint(x, y);
        ++result.differing;
      }
    }
  }
  return result;
}

std::string MaskComparison::describe() const {
  std::ostringstream s;
  s << differing << " of " << compared << " pixels away from edges differ";
  if (differing) s << ", first at (" << first.x() << ", " << first.y() << ")";
  return s.str();
}

}  // namespace d2test
