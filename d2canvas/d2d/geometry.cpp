#include "d2canvas/d2d/geometry.h"

#include <QPainterPathStroker>
#include <QTransform>
#include <atomic>
#include <cfloat>

#include "d2canvas/d2d/boolean_ops.h"

namespace {

QTransform ToTransform(const D2D1_MATRIX_3X2_F& m) {
  return QTransform(m._11, m._12, m._21, m._22, m._31, m._32);
}

QPainterPath Transformed(const QPainterPath& path, const D2D1_MATRIX_3X2_F* transform) {
  return transform ? ToTransform(*transform).map(path) : path;
}

void StoreBounds(const QRectF& r, bool empty, D2D1_RECT_F* bounds) {
  if (empty) {
    *bounds = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    return;
  }
  *bounds = {static_cast<float>(r.left()), static_cast<float>(r.top()),
             static_cast<float>(r.right()), static_cast<float>(r.bottom())};
}

std::atomic<d2d::BooleanBackend> g_backend{d2d::BooleanBackend::Clipper};

// Qt measures the miter limit in stroke widths, a miter limit in half widths is what
// callers of this layer expect: 10 half widths.
constexpr qreal kQtMiterLimit = 5.0;

}  // namespace

namespace d2d {

void SetBooleanBackend(BooleanBackend backend) { g_backend.store(backend); }
BooleanBackend GetBooleanBackend() { return g_backend.load(); }

QPainterPath StrokeOutline(const QPainterPath& path, float width) {
  QPainterPathStroker stroker;
  stroker.setWidth(width);
  stroker.setCapStyle(Qt::FlatCap);
  stroker.setJoinStyle(Qt::MiterJoin);
  stroker.setMiterLimit(kQtMiterLimit);
  QPainterPath outline = stroker.createStroke(path);
  outline.setFillRule(Qt::WindingFill);
  return outline;
}

}  // namespace d2d

HRESULT ID2D1Geometry::GetBounds(const D2D1_MATRIX_3X2_F* worldTransform,
                                 D2D1_RECT_F* bounds) const {
  if (!bounds) return E_INVALIDARG;
  const QPainterPath path = Transformed(Path(), worldTransform);
  StoreBounds(path.boundingRect(), path.elementCount() == 0, bounds);
  return S_OK;
}

HRESULT ID2D1Geometry::GetWidenedBounds(float strokeWidth, ID2D1StrokeStyle* strokeStyle,
                                        const D2D1_MATRIX_3X2_F* worldTransform,
                                        float flatteningTolerance, D2D1_RECT_F* bounds) const {
  (void)flatteningTolerance;  // the outline's curves are measured exactly
  if (!bounds || strokeStyle) return E_INVALIDARG;
  const QPainterPath path = Transformed(Path(), worldTransform);
  if (path.elementCount() == 0) {
    StoreBounds(QRectF(), true, bounds);
    return S_OK;
  }
  StoreBounds(d2d::StrokeOutline(path, strokeWidth).boundingRect(), false, bounds);
  return S_OK;
}

HRESULT ID2D1Geometry::CombineWithGeometry(ID2D1Geometry* input, D2D1_COMBINE_MODE mode,
                                           const D2D1_MATRIX_3X2_F* inputTransform,
                                           float flatteningTolerance,
                                           ID2D1GeometrySink* sink) const {
  if (!input || !sink) return E_INVALIDARG;
  if (mode > D2D1_COMBINE_MODE_EXCLUDE) return E_INVALIDARG;
  if (!(flatteningTolerance > 0.0f)) flatteningTolerance = D2D1_DEFAULT_FLATTENING_TOLERANCE;
  const QPainterPath a = Path();
  const QPainterPath b = Transformed(input->Path(), inputTransform);
  // Outlines the clipper cannot take give nothing: the caller keeps what it had.
  if (!d2d::WriteCombined(a, b, mode, flatteningTolerance, d2d::GetBooleanBackend(), sink)) return E_FAIL;
  return S_OK;
}

HRESULT ID2D1Geometry::FillContainsPoint(D2D1_POINT_2F point,
                                         const D2D1_MATRIX_3X2_F* worldTransform,
                                         float flatteningTolerance, bool* contains) const {
  (void)flatteningTolerance;
  if (!contains) return E_INVALIDARG;
  *contains = Transformed(Path(), worldTransform).contains(QPointF(point.x, point.y));
  return S_OK;
}

// --- path geometry and its sink ---

HRESULT ID2D1PathGeometry::Open(ID2D1GeometrySink** sink) {
  if (!sink) return E_INVALIDARG;
  *sink = nullptr;
  if (state_ != State::Empty) return D2DERR_WRONG_STATE;
  state_ = State::Open;
  *sink = new ID2D1GeometrySink(this);
  return S_OK;
}

HRESULT ID2D1PathGeometry::GetFigureCount(std::uint32_t* count) const {
  if (!count) return E_INVALIDARG;
  if (state_ != State::Closed) return D2DERR_WRONG_STATE;
  *count = figures_;
  return S_OK;
}

HRESULT ID2D1PathGeometry::GetSegmentCount(std::uint32_t* count) const {
  if (!count) return E_INVALIDARG;
  if (state_ != State::Closed) return D2DERR_WRONG_STATE;
  *count = segments_;
  return S_OK;
}

ID2D1GeometrySink::ID2D1GeometrySink(ID2D1PathGeometry* target) : target_(target) {
  target_->AddRef();
  path_.setFillRule(Qt::OddEvenFill);
}

ID2D1GeometrySink::~ID2D1GeometrySink() { target_->Release(); }

void ID2D1GeometrySink::SetFillMode(D2D1_FILL_MODE mode) {
  path_.setFillRule(mode == D2D1_FILL_MODE_WINDING ? Qt::WindingFill : Qt::OddEvenFill);
}

void ID2D1GeometrySink::BeginFigure(D2D1_POINT_2F start, D2D1_FIGURE_BEGIN begin) {
  (void)begin;  // every figure is filled
  if (closed_) return;
  path_.moveTo(start.x, start.y);
  inFigure_ = true;
  ++figures_;
}

void ID2D1GeometrySink::AddLine(D2D1_POINT_2F point) {
  if (closed_ || !inFigure_) return;
  path_.lineTo(point.x, point.y);
  ++segments_;
}

void ID2D1GeometrySink::AddLines(const D2D1_POINT_2F* points, std::uint32_t count) {
  if (!points) return;
  for (std::uint32_t i = 0; i < count; ++i) AddLine(points[i]);
}

void ID2D1GeometrySink::AddQuadraticBezier(const D2D1_QUADRATIC_BEZIER_SEGMENT* segment) {
  if (closed_ || !inFigure_ || !segment) return;
  path_.quadTo(segment->point1.x, segment->point1.y, segment->point2.x, segment->point2.y);
  ++segments_;
}

void ID2D1GeometrySink::AddBezier(const D2D1_BEZIER_SEGMENT* segment) {
  if (closed_ || !inFigure_ || !segment) return;
  path_.cubicTo(segment->point1.x, segment->point1.y, segment->point2.x, segment->point2.y,
                segment->point3.x, segment->point3.y);
  ++segments_;
}

void ID2D1GeometrySink::EndFigure(D2D1_FIGURE_END end) {
  if (closed_ || !inFigure_) return;
  if (end == D2D1_FIGURE_END_CLOSED) path_.closeSubpath();
  inFigure_ = false;
}

HRESULT ID2D1GeometrySink::Close() {
  if (closed_) return D2DERR_WRONG_STATE;
  closed_ = true;
  target_->path_ = path_;
  target_->figures_ = figures_;
  target_->segments_ = segments_;
  target_->state_ = ID2D1PathGeometry::State::Closed;
  return S_OK;
}

// --- shapes ---

QPainterPath ID2D1EllipseGeometry::Path() const {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  path.addEllipse(QPointF(ellipse_.point.x, ellipse_.point.y), ellipse_.radiusX,
                  ellipse_.radiusY);
  return path;
}

QPainterPath ID2D1RectangleGeometry::Path() const {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  path.addRect(QRectF(QPointF(rect_.left, rect_.top), QPointF(rect_.right, rect_.bottom)));
  return path;
}

QPainterPath ID2D1RoundedRectangleGeometry::Path() const {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  const QRectF r(QPointF(rect_.rect.left, rect_.rect.top),
                 QPointF(rect_.rect.right, rect_.rect.bottom));
  path.addRoundedRect(r, rect_.radiusX, rect_.radiusY);
  return path;
}

ID2D1GeometryGroup::ID2D1GeometryGroup(D2D1_FILL_MODE mode, ID2D1Geometry** geometries,
                                       std::uint32_t count)
    : mode_(mode) {
  for (std::uint32_t i = 0; geometries && i < count; ++i) {
    if (!geometries[i]) continue;
    geometries[i]->AddRef();
    sources_.push_back(geometries[i]);
  }
}

ID2D1GeometryGroup::~ID2D1GeometryGroup() {
  for (ID2D1Geometry* g : sources_) g->Release();
}

void ID2D1GeometryGroup::GetSourceGeometries(ID2D1Geometry** geometries,
                                             std::uint32_t count) const {
  for (std::uint32_t i = 0; geometries && i < count && i < sources_.size(); ++i) {
    sources_[i]->AddRef();
    geometries[i] = sources_[i];
  }
}

QPainterPath ID2D1GeometryGroup::Path() const {
  QPainterPath path;
  for (ID2D1Geometry* g : sources_) path.addPath(g->Path());
  path.setFillRule(mode_ == D2D1_FILL_MODE_WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  return path;
}

ID2D1TransformedGeometry::ID2D1TransformedGeometry(ID2D1Geometry* source,
                                                   const D2D1_MATRIX_3X2_F& transform)
    : source_(source), transform_(transform) {
  source_->AddRef();
}

ID2D1TransformedGeometry::~ID2D1TransformedGeometry() { source_->Release(); }

void ID2D1TransformedGeometry::GetSourceGeometry(ID2D1Geometry** source) const {
  source_->AddRef();
  *source = source_;
}

QPainterPath ID2D1TransformedGeometry::Path() const {
  return ToTransform(transform_).map(source_->Path());
}
