#pragma once
// A raster oracle for geometry operations: shapes are rasterised as masks (a pixel is
// in when its centre is inside), combined pixel by pixel, and compared with the mask of
// a vector result. Pixels within `margin` px of an edge of either mask are not
// compared: a flattened outline may put them on either side, and slivers thinner than
// a pixel fall on pixel centres by chance.
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <random>
#include <string>

#include "d2canvas/d2d/d2d.h"

namespace d2test {

// A closed figure of `pieces` random quadratic and cubic pieces inside `box`; with
// `selfCrossing` the control points may make it cross itself.
QPainterPath RandomCurvedPath(std::mt19937& rng, const QRectF& box, int pieces,
                              bool selfCrossing = true);

// The path as a geometry of the layer, built through a sink with winding fill
// (release it when done).
ID2D1PathGeometry* GeometryFromPath(ID2D1Factory* factory, const QPainterPath& path);

// 8-bit mask of the filled area: 255 in, 0 out, pixel centres sampled (curves are
// flattened finely enough that the mask is exact to well within a pixel).
QImage Mask(const QPainterPath& path, const QSize& size);
QImage Mask(ID2D1Geometry* geometry, const QSize& size);

// The masks combined as the mode combines areas.
QImage CombineMasks(const QImage& a, const QImage& b, D2D1_COMBINE_MODE mode);

struct MaskComparison {
  int compared = 0;   // pixels away from every edge
  int differing = 0;  // of those, pixels where the masks disagree
  QPoint first;       // the first differing pixel
  bool agree() const { return differing == 0; }
  std::string describe() const;
};

MaskComparison CompareMasks(const QImage& expected, const QImage& actual, int margin = 1);

}  // namespace d2test
