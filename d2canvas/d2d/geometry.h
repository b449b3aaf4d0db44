#pragma once
// Geometries of the drawing layer. Each is a QPainterPath: path geometries are built
// through a sink, the others (ellipse, rectangle, rounded rectangle, group, transformed)
// from their parameters. A figure ended open is filled as if it were closed and
// outlined open. Outlines use the default stroke style: flat caps, miter joins, miter
// limit 10 half widths.
#include <QPainterPath>
#include <cstdint>
#include <vector>

#include "d2canvas/d2d/object.h"
#include "d2canvas/d2d/types.h"

class ID2D1GeometrySink;
class ID2D1StrokeStyle;  // only the default stroke style exists: pass nullptr

// Default tolerance of flattening curves, in device-independent pixels.
constexpr float D2D1_DEFAULT_FLATTENING_TOLERANCE = 0.25f;

class D2CANVAS_API ID2D1Geometry : public D2DObject {
 public:
  // Bounds of the filled area (after the transform, when given). An empty geometry has
  // left > right.
  HRESULT GetBounds(const D2D1_MATRIX_3X2_F* worldTransform, D2D1_RECT_F* bounds) const;
  // Bounds of the outline drawn with this width and the default stroke style.
  HRESULT GetWidenedBounds(float strokeWidth, ID2D1StrokeStyle* strokeStyle,
                           const D2D1_MATRIX_3X2_F* worldTransform, float flatteningTolerance,
                           D2D1_RECT_F* bounds) const;
  // Writes this geometry combined with `input` (transformed first, when given) as
  // closed polygons into `sink`, curves flattened within the tolerance. The sink is
  // left open for the caller to close. E_FAIL, with nothing written, where the
  // polygon clipper refuses the outlines (a coordinate beyond its range) or fails.
  HRESULT CombineWithGeometry(ID2D1Geometry* input, D2D1_COMBINE_MODE mode,
                              const D2D1_MATRIX_3X2_F* inputTransform, float flatteningTolerance,
                              ID2D1GeometrySink* sink) const;
  HRESULT FillContainsPoint(D2D1_POINT_2F point, const D2D1_MATRIX_3X2_F* worldTransform,
                            float flatteningTolerance, bool* contains) const;

  // The geometry as a painter path, its fill rule set.
  virtual QPainterPath Path() const = 0;

 protected:
  ID2D1Geometry() = default;
};

class D2CANVAS_API ID2D1PathGeometry : public ID2D1Geometry {
 public:
  ID2D1PathGeometry() = default;
  // The one sink of this geometry; a second Open fails with D2DERR_WRONG_STATE.
  HRESULT Open(ID2D1GeometrySink** sink);
  HRESULT GetFigureCount(std::uint32_t* count) const;
  HRESULT GetSegmentCount(std::uint32_t* count) const;
  QPainterPath Path() const override { return path_; }

 private:
  friend class ID2D1GeometrySink;
  enum class State { Empty, Open, Closed };
  State state_ = State::Empty;
  QPainterPath path_;
  std::uint32_t figures_ = 0;
  std::uint32_t segments_ = 0;
};

// Receives the figures of a path geometry; Close hands them to the geometry.
class D2CANVAS_API ID2D1GeometrySink : public D2DObject {
 public:
  explicit ID2D1GeometrySink(ID2D1PathGeometry* target);  // holds a reference
  ~ID2D1GeometrySink() override;

  void SetFillMode(D2D1_FILL_MODE mode);
  // Every figure is filled: a hollow one is filled like the others.
  void BeginFigure(D2D1_POINT_2F start, D2D1_FIGURE_BEGIN begin);
  void AddLine(D2D1_POINT_2F point);
  void AddLines(const D2D1_POINT_2F* points, std::uint32_t count);
  void AddQuadraticBezier(const D2D1_QUADRATIC_BEZIER_SEGMENT* segment);
  void AddBezier(const D2D1_BEZIER_SEGMENT* segment);
  void EndFigure(D2D1_FIGURE_END end);
  // Fails with D2DERR_WRONG_STATE when already closed.
  HRESULT Close();

 private:
  ID2D1PathGeometry* target_;
  QPainterPath path_;
  bool closed_ = false;
  bool inFigure_ = false;
  std::uint32_t figures_ = 0;
  std::uint32_t segments_ = 0;
};

class D2CANVAS_API ID2D1EllipseGeometry : public ID2D1Geometry {
 public:
  explicit ID2D1EllipseGeometry(const D2D1_ELLIPSE& ellipse) : ellipse_(ellipse) {}
  void GetEllipse(D2D1_ELLIPSE* ellipse) const { *ellipse = ellipse_; }
  QPainterPath Path() const override;

 private:
  D2D1_ELLIPSE ellipse_;
};

class D2CANVAS_API ID2D1RectangleGeometry : public ID2D1Geometry {
 public:
  explicit ID2D1RectangleGeometry(const D2D1_RECT_F& rect) : rect_(rect) {}
  void GetRect(D2D1_RECT_F* rect) const { *rect = rect_; }
  QPainterPath Path() const override;

 private:
  D2D1_RECT_F rect_;
};

class D2CANVAS_API ID2D1RoundedRectangleGeometry : public ID2D1Geometry {
 public:
  explicit ID2D1RoundedRectangleGeometry(const D2D1_ROUNDED_RECT& rect) : rect_(rect) {}
  void GetRoundedRect(D2D1_ROUNDED_RECT* rect) const { *rect = rect_; }
  QPainterPath Path() const override;

 private:
  D2D1_ROUNDED_RECT rect_;
};

// Several geometries filled together under one fill mode; holds a reference to each.
class D2CANVAS_API ID2D1GeometryGroup : public ID2D1Geometry {
 public:
  ID2D1GeometryGroup(D2D1_FILL_MODE mode, ID2D1Geometry** geometries, std::uint32_t count);
  ~ID2D1GeometryGroup() override;
  D2D1_FILL_MODE GetFillMode() const { return mode_; }
  std::uint32_t GetSourceGeometryCount() const {
    return static_cast<std::uint32_t>(sources_.size());
  }
  // Copies up to `count` pointers, each with a reference added for the caller.
  void GetSourceGeometries(ID2D1Geometry** geometries, std::uint32_t count) const;
  QPainterPath Path() const override;

 private:
  D2D1_FILL_MODE mode_;
  std::vector<ID2D1Geometry*> sources_;
};

// Another geometry under a matrix; holds a reference to the source.
class D2CANVAS_API ID2D1TransformedGeometry : public ID2D1Geometry {
 public:
  ID2D1TransformedGeometry(ID2D1Geometry* source, const D2D1_MATRIX_3X2_F& transform);
  ~ID2D1TransformedGeometry() override;
  void GetSourceGeometry(ID2D1Geometry** source) const;  // with a reference added
  void GetTransform(D2D1_MATRIX_3X2_F* transform) const { *transform = transform_; }
  QPainterPath Path() const override;

 private:
  ID2D1Geometry* source_;
  D2D1_MATRIX_3X2_F transform_;
};

namespace d2d {

// How union, intersection, xor and exclusion are computed on the flattened outlines:
// by the polygon clipper (the default) or by QPainterPath's own operations.
enum class BooleanBackend { Clipper, PainterPath };
D2CANVAS_API void SetBooleanBackend(BooleanBackend backend);
D2CANVAS_API BooleanBackend GetBooleanBackend();

// The outline of `path` drawn with `width` and the default stroke style.
D2CANVAS_API QPainterPath StrokeOutline(const QPainterPath& path, float width);

}  // namespace d2d
