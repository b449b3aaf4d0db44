#include "d2canvas/stroke_draw.h"

#include <algorithm>
#include <cmath>

namespace {

// The two sides of a point's outline for a direction angle (y downward).
struct Sides {
  D2D1_POINT_2F a;
  D2D1_POINT_2F b;
};

Sides SidesOf(const StrokePoint& q, double theta) {
  const double r = q.width / 2.0;
  const double s = std::sin(theta);
  const double c = std::cos(theta);
  Sides out;
  out.a = D2D1::Point2F(static_cast<float>(q.x - r * s), static_cast<float>(q.y + r * c));
  out.b = D2D1::Point2F(static_cast<float>(q.x + r * s), static_cast<float>(q.y - r * c));
  return out;
}

double Angle(const StrokePoint& from, const StrokePoint& to) {
  return std::atan2(static_cast<double>(to.y) - from.y, static_cast<double>(to.x) - from.x);
}

RECT EmptyRect() { return RECT{0, 0, 0, 0}; }

// The drawer destroys only strokes it made itself, through their own type.
void DeleteOwnStroke(IStroke* stroke) {
  if (auto* pencil = dynamic_cast<CPencilStroke*>(stroke)) {
    delete pencil;
  } else if (auto* pen = dynamic_cast<CPenStroke*>(stroke)) {
    delete pen;
  } else if (auto* brush = dynamic_cast<CMaoStroke*>(stroke)) {
    delete brush;
  }
}

IStroke* CloneOwnStroke(IStroke* stroke) {
  if (auto* pencil = dynamic_cast<CPencilStroke*>(stroke)) return new CPencilStroke(*pencil);
  if (auto* pen = dynamic_cast<CPenStroke*>(stroke)) return new CPenStroke(*pen);
  if (auto* brush = dynamic_cast<CMaoStroke*>(stroke)) return new CMaoStroke(*brush);
  return nullptr;
}

template <typename T>
void AddRefIfSet(T* object) {
  if (object) object->AddRef();
}

}  // namespace

void HistoryStroke::Clear() {
  history.clear();
  original.clear();
  erase.clear();
  total.clear();
}

// ---- construction and copies

CStrokeDraw::CStrokeDraw() = default;

CStrokeDraw::CStrokeDraw(PenType penType) : m_penType(penType) {}

CStrokeDraw::CStrokeDraw(const CStrokeDraw& other) : CD2Canvas(other) { CopyFrom(other); }

CStrokeDraw& CStrokeDraw::operator=(const CStrokeDraw& other) {
  if (this == &other) return *this;
  CD2Canvas::operator=(other);
  ReleaseOwned();
  CopyFrom(other);
  return *this;
}

CStrokeDraw::~CStrokeDraw() { ReleaseOwned(); }

void CStrokeDraw::CopyFrom(const CStrokeDraw& other) {
  m_penType = other.m_penType;
  m_penWidth = other.m_penWidth;
  m_penColor = other.m_penColor;
  m_bgColor = other.m_bgColor;
  m_bgAlpha = other.m_bgAlpha;
  m_eraseHeight = other.m_eraseHeight;
  m_eraseWidth = other.m_eraseWidth;
  m_combined = other.m_combined;
  m_history = other.m_history;
  m_original = other.m_original;
  m_erase = other.m_erase;
  m_bgRect = other.m_bgRect;
  m_bgBitmap = other.m_bgBitmap;
  m_eraseBitmap = other.m_eraseBitmap;
  m_erasePoints = other.m_erasePoints;
  m_stroke = other.m_stroke ? CloneOwnStroke(other.m_stroke) : nullptr;
  m_lastDrawn = other.m_lastDrawn;
  m_segments = other.m_segments;
  m_total = other.m_total;
  m_pieces = other.m_pieces;
  m_runOffered = other.m_runOffered;
  m_pieceLog = nullptr;

  // References of our own, matching what ClearAllStroke and the destructor release.
  AddRefIfSet(m_combined);
  AddRefIfSet(m_bgBitmap);
  AddRefIfSet(m_eraseBitmap);
  for (ID2D1Geometry* g : m_segments) AddRefIfSet(g);
  for (std::size_t i = 0; i < m_history.size(); ++i) {
    AddRefIfSet(m_history[i].geometry);
    if (i < m_original.size() && m_original[i].geometry != m_history[i].geometry)
      AddRefIfSet(m_original[i].geometry);
  }
  for (ID2D1Geometry* g : m_erase) AddRefIfSet(g);
}

void CStrokeDraw::ReleaseOwned() {
  SafeRelease(&m_combined);
  SafeRelease(&m_bgBitmap);
  SafeRelease(&m_eraseBitmap);
  ReleaseSegments();
  DestroyStroke();
  m_lastDrawn = 0;
}

// ---- settings

void CStrokeDraw::SetPen(PenType penType, float width) {
  m_penType = penType;
  m_penWidth = TranslateDPI(width);
}

void CStrokeDraw::SetPenType(PenType penType) { m_penType = penType; }

void CStrokeDraw::SetPenWidth(float width) { m_penWidth = TranslateDPI(width); }

void CStrokeDraw::SetColor(unsigned long rgb) {
  m_penColor = rgb;
  SetBrushColor(D2D1::ColorF(static_cast<std::uint32_t>(rgb), 1.0f));
}

void CStrokeDraw::SetBgColor(unsigned long rgb) { m_bgColor = rgb; }

void CStrokeDraw::SetBgColorA(unsigned long rgb, int alpha) {
  m_bgColor = rgb;
  m_bgAlpha = alpha / 255.0f;
}

float CStrokeDraw::GetDPI() { return m_dpiScale; }

long CStrokeDraw::CreateSolidColorBrush(unsigned long rgb) {
  return CD2Canvas::CreateSolidColorBrush(D2D1::ColorF(static_cast<std::uint32_t>(rgb), 1.0f));
}

void CStrokeDraw::SetBrushColor(const D2D1_COLOR_F& color) {
  if (m_solidBrush) m_solidBrush->SetColor(color);
}

// ---- outline pieces

long CStrokeDraw::CreateEllipseStrokeGeometry(const StrokePoint& p, ID2D1EllipseGeometry** out) {
  if (!m_d2dFactory) return E_POINTER;
  const float r = p.width / 2;
  return m_d2dFactory->CreateEllipseGeometry(D2D1::Ellipse(D2D1::Point2F(p.x, p.y), r, r), out);
}

long CStrokeDraw::OpenPath(ID2D1PathGeometry** path, ID2D1GeometrySink** sink) {
  if (!m_d2dFactory) return E_POINTER;
  long hr = m_d2dFactory->CreatePathGeometry(path);
  if (FAILED(hr)) return hr;
  hr = (*path)->Open(sink);
  if (FAILED(hr)) {
    SafeRelease(path);
    return hr;
  }
  (*sink)->SetFillMode(D2D1_FILL_MODE_WINDING);
  return hr;
}

long CStrokeDraw::ClosePath(ID2D1PathGeometry** path, ID2D1GeometrySink* sink) {
  const long hr = sink->Close();
  sink->Release();
  if (FAILED(hr)) SafeRelease(path);
  return hr;
}

long CStrokeDraw::CreateLineStrokeGeometry(const StrokePoint& a, const StrokePoint& b,
                                           ID2D1PathGeometry** out) {
  ID2D1GeometrySink* sink = nullptr;
  long hr = OpenPath(out, &sink);
  if (FAILED(hr)) return hr;
  const double theta = Angle(a, b);
  const Sides sa = SidesOf(a, theta);
  const Sides sb = SidesOf(b, theta);
  sink->BeginFigure(sa.a, D2D1_FIGURE_BEGIN_FILLED);
  sink->AddLine(sa.b);
  sink->AddLine(sb.b);
  sink->AddLine(sb.a);
  sink->EndFigure(D2D1_FIGURE_END_OPEN);
  return ClosePath(out, sink);
}

long CStrokeDraw::CreateBezierStrokeGeometry(const StrokePoint& p1, const StrokePoint& p2,
                                             const StrokePoint& p3, ID2D1PathGeometry** out) {
  ID2D1GeometrySink* sink = nullptr;
  long hr = OpenPath(out, &sink);
  if (FAILED(hr)) return hr;
  const Sides s1 = SidesOf(p1, Angle(p1, p2));
  const Sides s2 = SidesOf(p2, Angle(p1, p3));
  const Sides s3 = SidesOf(p3, Angle(p2, p3));
  sink->BeginFigure(s1.b, D2D1_FIGURE_BEGIN_FILLED);
  D2D1_QUADRATIC_BEZIER_SEGMENT upper = {s2.b, s3.b};
  sink->AddQuadraticBezier(&upper);
  sink->AddLine(s3.a);
  D2D1_QUADRATIC_BEZIER_SEGMENT lower = {s2.a, s1.a};
  sink->AddQuadraticBezier(&lower);
  sink->EndFigure(D2D1_FIGURE_END_OPEN);
  return ClosePath(out, sink);
}

long CStrokeDraw::CreateBezier3StrokeGeometry(const StrokePoint& p1, const StrokePoint& p2,
                                              const StrokePoint& p3, const StrokePoint& p4,
                                              ID2D1PathGeometry** out) {
  ID2D1GeometrySink* sink = nullptr;
  long hr = OpenPath(out, &sink);
  if (FAILED(hr)) return hr;
  const double head = Angle(p1, p2);
  const double tail = Angle(p3, p4);
  const Sides s1 = SidesOf(p1, head);
  const Sides s2 = SidesOf(p2, head);
  const Sides s3 = SidesOf(p3, tail);
  const Sides s4 = SidesOf(p4, tail);
  sink->BeginFigure(s1.a, D2D1_FIGURE_BEGIN_FILLED);
  sink->AddLine(s1.b);
  D2D1_BEZIER_SEGMENT upper = {s2.b, s3.b, s4.b};
  sink->AddBezier(&upper);
  sink->AddLine(s4.a);
  D2D1_BEZIER_SEGMENT lower = {s3.a, s2.a, s1.a};
  sink->AddBezier(&lower);
  sink->EndFigure(D2D1_FIGURE_END_OPEN);
  return ClosePath(out, sink);
}

long CStrokeDraw::MakePiece(const std::vector<StrokePoint>& pts, const Piece& piece,
                            ID2D1Geometry** out) {
  *out = nullptr;
  long hr = E_FAIL;
  switch (piece.kind) {
    case Piece::Dot: {
      ID2D1EllipseGeometry* dot = nullptr;
      hr = CreateEllipseStrokeGeometry(pts[piece.p[0]], &dot);
      *out = dot;
      break;
    }
    case Piece::Segment: {
      ID2D1PathGeometry* path = nullptr;
      hr = CreateLineStrokeGeometry(pts[piece.p[0]], pts[piece.p[1]], &path);
      *out = path;
      break;
    }
    case Piece::Quad: {
      ID2D1PathGeometry* path = nullptr;
      hr = CreateBezierStrokeGeometry(pts[piece.p[0]], pts[piece.p[1]], pts[piece.p[2]], &path);
      *out = path;
      break;
    }
    case Piece::Cubic: {
      ID2D1PathGeometry* path = nullptr;
      hr = CreateBezier3StrokeGeometry(pts[piece.p[0]], pts[piece.p[1]], pts[piece.p[2]],
                                       pts[piece.p[3]], &path);
      *out = path;
      break;
    }
    default:  // centre-line pieces are made by AddCentrePiece
      break;
  }
  if (FAILED(hr)) SafeRelease(out);
  if (*out && m_pieceLog) m_pieceLog->push_back(piece);
  return hr;
}

long CStrokeDraw::AddPiece(const std::vector<StrokePoint>& pts, Piece piece, RECT* bounds) {
  ID2D1Geometry* geometry = nullptr;
  long hr = MakePiece(pts, piece, &geometry);
  if (FAILED(hr) || !geometry) return hr;
  hr = DrawGeometry(geometry, m_penWidth, true);
  m_segments.push_back(geometry);
  m_pieces.push_back(piece);
  if (bounds) StoreWidenedBounds(geometry, 10.0f, bounds);
  return hr;
}

void CStrokeDraw::StoreWidenedBounds(ID2D1Geometry* geometry, float width, RECT* out) {
  D2D1_RECT_F r;
  if (FAILED(geometry->GetWidenedBounds(width, nullptr, nullptr,
                                        D2D1_DEFAULT_FLATTENING_TOLERANCE, &r)))
    return;
  out->left = static_cast<std::int32_t>(r.left);
  out->top = static_cast<std::int32_t>(r.top);
  out->right = static_cast<std::int32_t>(r.right);
  out->bottom = static_cast<std::int32_t>(r.bottom);
}

#define DOT(i) Piece::Of(Piece::Dot, (i))
#define SEG(a, b) Piece::Of(Piece::Segment, (a), (b))
#define QUAD(i) Piece::Of(Piece::Quad, (i), (i) + 1, (i) + 2)

// ---- live drawing

RECT CStrokeDraw::DrawPenStroke(IStroke& stroke, bool /*end*/) {
  const std::vector<StrokePoint> pts = stroke.GetPoints();
  const int n = static_cast<int>(pts.size());
  RECT rect = EmptyRect();
  if (n <= 0) return rect;
  if (n == 1) {
    AddPiece(pts, DOT(0), &rect);
  } else if (n <= 3) {
    AddPiece(pts, SEG(0, 1), &rect);
    AddPiece(pts, DOT(1), nullptr);
    m_lastDrawn = 1;
  } else {
    // A stroke whose first step already holds several points still gets its round start.
    if (m_lastDrawn == 0 && m_segments.empty()) AddPiece(pts, DOT(0), nullptr);
    int i = m_lastDrawn;
    while (i < n - 1) {
      if (i != m_lastDrawn) AddPiece(pts, DOT(i), nullptr);  // a joint
      if (i == n - 2) {
        i += 1;  // the last half segment waits for the next step or the finish
      } else if (i == 0) {
        AddPiece(pts, SEG(0, 1), nullptr);
        i += 1;
      } else {
        AddPiece(pts, QUAD(i), &rect);
        i += 2;
      }
    }
    m_lastDrawn = n - 2;
  }
  return rect;
}

RECT CStrokeDraw::DrawMaoStroke(IStroke& stroke, bool /*end*/) { return MaoStep(stroke, false); }

RECT CStrokeDraw::MaoStep(IStroke& stroke, bool refill) {
  const std::vector<StrokePoint> pts = stroke.GetPoints();
  const int n = static_cast<int>(pts.size());
  const bool restart = n > 0 && n != 1 && n != 3 && n != 5;
  if (restart) {
    // The tail's widths changed: drop the pieces from the restart point on, which the
    // loop below draws again.
    const int from = m_lastDrawn;
    std::size_t kept = 0;
    for (std::size_t k = 0; k < m_segments.size(); ++k) {
      if (m_pieces[k].First() >= from) {
        m_segments[k]->Release();
      } else {
        m_segments[kept] = m_segments[k];
        m_pieces[kept] = m_pieces[k];
        ++kept;
      }
    }
    m_segments.resize(kept);
    m_pieces.resize(kept);
  }
  if (refill) {
    for (ID2D1Geometry* g : m_segments) DrawGeometry(g, m_penWidth, true);
  }
  if (n <= 0) return EmptyRect();
  if (n == 1) {
    AddPiece(pts, DOT(0), nullptr);
    m_lastDrawn = 0;
  } else if (n == 3) {
    AddPiece(pts, SEG(0, 2), nullptr);  // past the midpoint
    AddPiece(pts, DOT(2), nullptr);
    m_lastDrawn = 1;
  } else if (n == 5) {
    AddPiece(pts, QUAD(1), nullptr);
    AddPiece(pts, DOT(3), nullptr);
    m_lastDrawn = 3;
  } else {
    int i = m_lastDrawn;
    while (i < n - 1) {
      AddPiece(pts, DOT(i), nullptr);
      if (i == n - 2) {
        i += 1;
      } else if (i == 0) {
        AddPiece(pts, SEG(0, 1), nullptr);
        i += 1;
      } else {
        AddPiece(pts, QUAD(i), nullptr);
        i += 2;
      }
    }
    m_lastDrawn = std::max(0, n - 8);
  }
  return EmptyRect();
}

RECT CStrokeDraw::DrawStroke(IStroke& stroke, bool end) {
  return m_penType == PenMao ? DrawMaoStroke(stroke, end) : DrawPenStroke(stroke, end);
}

bool CStrokeDraw::EnsureStroke() {
  if (m_stroke) return true;
  switch (m_penType) {
    case PenPencil:
      m_stroke = new CPencilStroke();
      break;
    case PenPen:
      m_stroke = new CPenStroke();
      break;
    case PenMao:
      m_stroke = new CMaoStroke();
      break;
    default:
      return false;
  }
  m_runOffered = 0;
  m_lastDrawn = 0;
  return true;
}

void CStrokeDraw::OfferPoint(const POINT& point) {
  StrokePoint p;
  p.x = TranslateDPI(static_cast<float>(point.x));
  p.y = TranslateDPI(static_cast<float>(point.y));
  p.width = m_penWidth;
  p.reserved = 0;
  p.time = 0;
  m_stroke->AddPoint(p);
}

long CStrokeDraw::DrawStroke(const std::vector<POINT>& points, bool end) {
  SetBrushColor(D2D1::ColorF(static_cast<std::uint32_t>(m_penColor), 1.0f));
  long result = 1;
  if (m_penType == PenMao) {
    ClearStroke();
    DrawHistoryGeometry();
  }
  if (!EnsureStroke()) return 1;
  // Only the points after those this stroke already took: a point its filter dropped
  // is never offered again.
  const std::size_t before = m_stroke->GetPoints().size();
  for (std::size_t k = m_runOffered; k < points.size(); ++k) OfferPoint(points[k]);
  m_runOffered = std::max(m_runOffered, points.size());
  const bool grew = m_stroke->GetPoints().size() != before;

  if (m_penType == PenMao) {
    // The surface was cleared: the kept pieces go back before the new tail.
    if (grew) {
      MaoStep(*m_stroke, true);
    } else {
      for (ID2D1Geometry* g : m_segments) DrawGeometry(g, m_penWidth, true);
    }
  } else if (grew) {
    DrawPenStroke(*m_stroke, end);
  }
  if (end) result = FinishStroke();
  return result;
}

RECT CStrokeDraw::DrawStroke(const POINT& point, bool end) {
  SetBrushColor(D2D1::ColorF(static_cast<std::uint32_t>(m_penColor), 1.0f));
  if (!EnsureStroke()) return EmptyRect();
  const std::size_t before = m_stroke->GetPoints().size();
  OfferPoint(point);
  RECT rect = EmptyRect();
  if (m_stroke->GetPoints().size() != before) rect = DrawStroke(*m_stroke, end);
  if (end) FinishStroke();
  return rect;
}

long CStrokeDraw::DrawFinalPenStroke() {
  if (!m_stroke) return 0;
  const std::vector<StrokePoint> pts = m_stroke->GetPoints();
  const int n = static_cast<int>(pts.size());
  if (n <= 2) return 0;
  AddPiece(pts, SEG(n - 2, n - 1), nullptr);
  return AddPiece(pts, DOT(n - 1), nullptr);
}

#undef DOT
#undef SEG
#undef QUAD

long CStrokeDraw::FinishStroke() {
  m_lastDrawn = 0;
  DrawFinalPenStroke();
  const long result = SaveStrokeGeometry(m_segments, true);
  ReleaseSegments();
  DestroyStroke();
  return result;
}

void CStrokeDraw::ReleaseSegments() {
  for (ID2D1Geometry* g : m_segments) g->Release();
  m_segments.clear();
  m_pieces.clear();
}

void CStrokeDraw::DestroyStroke() {
  if (!m_stroke) return;
  m_stroke->Clear();
  DeleteOwnStroke(m_stroke);
  m_stroke = nullptr;
  m_runOffered = 0;
}

// ---- saving and history

long CStrokeDraw::SaveStrokeGeometry(std::vector<ID2D1Geometry*> segments, bool fill) {
  if (!m_d2dFactory) return E_POINTER;
  ID2D1GeometryGroup* group = nullptr;
  long hr = m_d2dFactory->CreateGeometryGroup(D2D1_FILL_MODE_WINDING, segments.data(),
                                               static_cast<std::uint32_t>(segments.size()),
                                               &group);
  if (FAILED(hr)) return hr;
  StrokeGeometry entry;
  entry.type = 0;
  entry.geometry = group;
  entry.color = D2D1::ColorF(static_cast<std::uint32_t>(m_penColor), 1.0f);
  entry.fill = fill;
  entry.width = m_penWidth;
  m_history.push_back(entry);
  m_original.push_back(entry);
  m_total.push_back(entry);
  if (fill && !segments.empty()) {
    // One outline for the whole stroke: it fills without seams and erases cut it cleanly.
    ID2D1PathGeometry* path = nullptr;
    hr = m_d2dFactory->CreatePathGeometry(&path);
    if (SUCCEEDED(hr)) hr = CombineGeometry(group, segments[0], D2D1_COMBINE_MODE_UNION, path);
    if (FAILED(hr)) {
      SafeRelease(&path);
    } else {
      group->Release();
      m_history.back().geometry = path;
      m_original.back().geometry = path;
      m_total.back().geometry = path;
    }
  }
  return hr;
}

long CStrokeDraw::DrawHistoryGeometry() {
  for (const StrokeGeometry& entry : m_history) {
    SetBrushColor(entry.color);
    DrawGeometry(entry.geometry, entry.width, entry.fill);
  }
  return 0;
}

long CStrokeDraw::DrawHistoryGeometry(HistoryStroke& snapshot) {
  m_original = snapshot.original;
  m_history = snapshot.history;
  m_erase = snapshot.erase;
  m_total = snapshot.total;
  return DrawHistoryGeometry();
}

long CStrokeDraw::DrawHistoryGeometry(std::vector<StrokeGeometry>& history,
                                      std::vector<StrokeGeometry>& original,
                                      std::vector<ID2D1Geometry*>& erase) {
  m_original = original;
  m_history = history;
  m_erase = erase;
  return DrawHistoryGeometry();
}

std::vector<StrokeGeometry>& CStrokeDraw::GetHistoryGeometry() { return m_history; }
std::vector<StrokeGeometry> CStrokeDraw::GetOriginalGeometry() { return m_original; }
std::vector<ID2D1Geometry*> CStrokeDraw::GetEraseGeometry() { return m_erase; }
std::vector<StrokeGeometry> CStrokeDraw::GetTotalGeometry() { return m_total; }

HistoryStroke CStrokeDraw::GetHistoryStroke() {
  HistoryStroke snapshot;
  snapshot.history = m_history;
  snapshot.original = m_original;
  snapshot.erase = m_erase;
  snapshot.total = m_total;
  return snapshot;
}

long CStrokeDraw::DrawBkImage(const wchar_t* file, float x, float y, float w, float h) {
  ID2D1Bitmap* bitmap = nullptr;
  const long hr = LoadImageFile(file, x, y, w, h, &bitmap);
  if (FAILED(hr) || !bitmap) return hr;
  SafeRelease(&m_bgBitmap);
  m_bgBitmap = bitmap;
  m_bgRect = D2D1::RectF(x, y, x + w, y + h);
  DrawImage(m_bgBitmap, m_bgRect);
  return hr;
}

long CStrokeDraw::ClearStroke() {
  const long hr = Clear(m_bgColor, m_bgAlpha);
  if (m_bgBitmap) DrawImage(m_bgBitmap, m_bgRect);
  return hr;
}

