// Erasing by geometry, undo of draws and erase runs, and clearing the history.
#include <QPainterPath>
#include <cmath>

#include "d2canvas/stroke_draw.h"

namespace {

template <typename T>
void ReleaseAll(std::vector<T*>& objects) {
  for (T* o : objects) {
    if (o) o->Release();
  }
  objects.clear();
}

}  // namespace

// ---- eraser settings and cursor

void CStrokeDraw::SetEraseSize(float width, float height) {
  m_eraseWidth = TranslateDPI(width);
  m_eraseHeight = TranslateDPI(height);
}

void CStrokeDraw::SetErase(float width, float height, const wchar_t* image) {
  m_eraseWidth = width;
  m_eraseHeight = height;
  if (!image) return;
  SafeRelease(&m_eraseBitmap);
  LoadImageFile(image, 0, 0, width, height, &m_eraseBitmap);
}

long CStrokeDraw::DrawEraseImage(const POINT& point) {
  if (!m_eraseBitmap) return 0;
  const float x = static_cast<float>(point.x);
  const float y = static_cast<float>(point.y);
  const float w = m_eraseWidth / 2;
  const float h = m_eraseHeight / 2;
  return DrawImage(m_eraseBitmap, D2D1::RectF(x - w, y - h, x + w, y + h));
}

// ---- the swept area

StrokePoint CStrokeDraw::ErasePoint(const POINT& point) const {
  StrokePoint p;
  p.x = TranslateDPI(static_cast<float>(point.x));
  p.y = TranslateDPI(static_cast<float>(point.y));
  p.width = std::sqrt(m_eraseHeight * m_eraseHeight + m_eraseWidth * m_eraseWidth);
  return p;
}

long CStrokeDraw::CreateRectStrokeGeometry(const StrokePoint& p, ID2D1RectangleGeometry** out) {
  if (!m_d2dFactory) return E_POINTER;
  const float w = m_eraseWidth / 2;
  const float h = m_eraseHeight / 2;
  return m_d2dFactory->CreateRectangleGeometry(D2D1::RectF(p.x - w, p.y - h, p.x + w, p.y + h),
                                               out);
}

Direction CStrokeDraw::GetDirection(const StrokePoint& a, StrokePoint b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  if (dx < 0 && dy == 0) return DirLeft;
  if (dx < 0 && dy < 0) return DirLeftUp;
  if (dx == 0 && dy < 0) return DirUp;
  if (dx > 0 && dy < 0) return DirRightUp;
  if (dx > 0 && dy == 0) return DirRight;
  if (dx > 0 && dy > 0) return DirRightDown;
  if (dx == 0 && dy > 0) return DirDown;
  if (dx < 0 && dy > 0) return DirLeftDown;
  return DirNone;
}

long CStrokeDraw::CreateEraseLineGeometry(const StrokePoint& a, const StrokePoint& b,
                                          ID2D1PathGeometry** out) {
  if (!m_d2dFactory) return E_POINTER;
  const float w = m_eraseWidth / 2;
  const float h = m_eraseHeight / 2;
  // Corners of the rectangles around a (A) and b (B).
  const D2D1_POINT_2F aLT = D2D1::Point2F(a.x - w, a.y - h), aRT = D2D1::Point2F(a.x + w, a.y - h);
  const D2D1_POINT_2F aLB = D2D1::Point2F(a.x - w, a.y + h), aRB = D2D1::Point2F(a.x + w, a.y + h);
  const D2D1_POINT_2F bLT = D2D1::Point2F(b.x - w, b.y - h), bRT = D2D1::Point2F(b.x + w, b.y - h);
  const D2D1_POINT_2F bLB = D2D1::Point2F(b.x - w, b.y + h), bRB = D2D1::Point2F(b.x + w, b.y + h);
  D2D1_POINT_2F c[4];
  switch (GetDirection(a, b)) {
    case DirLeft:      c[0] = aLB; c[1] = bRB; c[2] = bRT; c[3] = aLT; break;
    case DirLeftUp:    c[0] = aLB; c[1] = bLB; c[2] = bRT; c[3] = aRT; break;
    case DirUp:        c[0] = aLT; c[1] = bLB; c[2] = bRB; c[3] = aRT; break;
    case DirRightUp:   c[0] = aLT; c[1] = bLT; c[2] = bRB; c[3] = aRB; break;
    case DirRight:     c[0] = aRT; c[1] = bLT; c[2] = bLB; c[3] = aRB; break;
    case DirRightDown: c[0] = aRT; c[1] = bRT; c[2] = bLB; c[3] = aLB; break;
    case DirDown:      c[0] = aRB; c[1] = bRT; c[2] = bLT; c[3] = aLB; break;
    case DirLeftDown:  c[0] = aRB; c[1] = bRB; c[2] = bLT; c[3] = aLT; break;
    default:           c[0] = aLT; c[1] = aRT; c[2] = aRB; c[3] = aLB; break;
  }
  ID2D1GeometrySink* sink = nullptr;
  const long hr = OpenPath(out, &sink);
  if (FAILED(hr)) return hr;
  sink->BeginFigure(c[0], D2D1_FIGURE_BEGIN_FILLED);
  sink->AddLine(c[1]);
  sink->AddLine(c[2]);
  sink->AddLine(c[3]);
  sink->AddLine(c[0]);
  sink->EndFigure(D2D1_FIGURE_END_OPEN);
  return ClosePath(out, sink);
}

long CStrokeDraw::SweptArea(const std::vector<StrokePoint>& points, std::size_t first,
                            ID2D1GeometryGroup** out) {
  *out = nullptr;
  if (!m_d2dFactory) return E_POINTER;
  std::vector<ID2D1Geometry*> pieces;
  long hr = S_OK;
  for (std::size_t k = first; k < points.size(); ++k) {
    ID2D1RectangleGeometry* rect = nullptr;
    hr = CreateRectStrokeGeometry(points[k], &rect);
    if (SUCCEEDED(hr)) pieces.push_back(rect);
    if (k > 0) {
      ID2D1PathGeometry* band = nullptr;
      hr = CreateEraseLineGeometry(points[k - 1], points[k], &band);
      if (SUCCEEDED(hr)) pieces.push_back(band);
    }
  }
  hr = m_d2dFactory->CreateGeometryGroup(D2D1_FILL_MODE_WINDING, pieces.data(),
                                         static_cast<std::uint32_t>(pieces.size()), out);
  ReleaseAll(pieces);  // the group holds its own references
  return hr;
}

// ---- cutting

long CStrokeDraw::PathFromPainterPath(const QPainterPath& source, ID2D1PathGeometry** out) {
  ID2D1GeometrySink* sink = nullptr;
  const long hr = OpenPath(out, &sink);
  if (FAILED(hr)) return hr;
  sink->SetFillMode(source.fillRule() == Qt::WindingFill ? D2D1_FILL_MODE_WINDING
                                                          : D2D1_FILL_MODE_ALTERNATE);
  bool inFigure = false;
  const int count = source.elementCount();
  for (int k = 0; k < count; ++k) {
    const QPainterPath::Element e = source.elementAt(k);
    const D2D1_POINT_2F p = D2D1::Point2F(static_cast<float>(e.x), static_cast<float>(e.y));
    if (e.isMoveTo()) {
      if (inFigure) sink->EndFigure(D2D1_FIGURE_END_CLOSED);
      sink->BeginFigure(p, D2D1_FIGURE_BEGIN_FILLED);
      inFigure = true;
    } else if (e.isLineTo()) {
      sink->AddLine(p);
    } else if (e.isCurveTo() && k + 2 < count) {
      const QPainterPath::Element c2 = source.elementAt(k + 1);
      const QPainterPath::Element end = source.elementAt(k + 2);
      D2D1_BEZIER_SEGMENT bezier = {
          p, D2D1::Point2F(static_cast<float>(c2.x), static_cast<float>(c2.y)),
          D2D1::Point2F(static_cast<float>(end.x), static_cast<float>(end.y))};
      sink->AddBezier(&bezier);
      k += 2;
    }
  }
  if (inFigure) sink->EndFigure(D2D1_FIGURE_END_CLOSED);
  return ClosePath(out, sink);
}


long CStrokeDraw::CutEntry(const StrokeGeometry& drawn, ID2D1Geometry* area,
                           D2D1_COMBINE_MODE mode, ID2D1PathGeometry** out) {
  *out = nullptr;
  if (!m_d2dFactory) return E_POINTER;
  ID2D1Geometry* shape = drawn.geometry;
  ID2D1PathGeometry* widened = nullptr;
  if (!drawn.fill) {
    // An outlined centre line has no area of its own: cut the area its outline covers.
    const long hr = PathFromPainterPath(d2d::StrokeOutline(shape->Path(), drawn.width), &widened);
    if (FAILED(hr)) return hr;
    shape = widened;
  }
  long hr = m_d2dFactory->CreatePathGeometry(out);
  if (SUCCEEDED(hr)) hr = CombineGeometry(shape, area, mode, *out);
  if (FAILED(hr)) SafeRelease(out);
  SafeRelease(&widened);
  return hr;
}

long CStrokeDraw::CalAfterEraseStroke(ID2D1Geometry* area, D2D1_COMBINE_MODE mode) {
  if (!area || m_history.empty()) return 0;
  // Cutting leaves a stroke the area does not reach as it is: only those it may reach
  // are combined.
  D2D1_RECT_F reach;
  const bool bounded = mode == D2D1_COMBINE_MODE_EXCLUDE && SUCCEEDED(area->GetBounds(nullptr, &reach));
  long hr = 0;
  for (std::size_t i = 0; i < m_history.size(); ++i) {
    StrokeGeometry& entry = m_history[i];
    if (entry.type != 0 || !entry.geometry) continue;
    if (bounded) {
      D2D1_RECT_F b;
      const long got = entry.fill ? entry.geometry->GetBounds(nullptr, &b)
                                  : entry.geometry->GetWidenedBounds(
                                        entry.width, nullptr, nullptr,
                                        D2D1_DEFAULT_FLATTENING_TOLERANCE, &b);
      if (SUCCEEDED(got) && (b.left > b.right || b.right < reach.left || b.left > reach.right ||
                             b.bottom < reach.top || b.top > reach.bottom))
        continue;
    }
    ID2D1PathGeometry* path = nullptr;
    hr = CutEntry(entry, area, mode, &path);
    if (FAILED(hr)) continue;  // the stroke keeps its previous shape
    ID2D1Geometry* drawn = i < m_original.size() ? m_original[i].geometry : nullptr;
    if (entry.geometry != drawn) entry.geometry->Release();
    entry.geometry = path;
    entry.fill = true;
  }
  return hr;
}

long CStrokeDraw::CalHistoryStroke(ID2D1Geometry* geometry, D2D1_COMBINE_MODE mode) {
  if (!geometry || !m_d2dFactory) return 1;
  if (!m_combined) {
    geometry->AddRef();
    m_combined = geometry;
  }
  ID2D1PathGeometry* path = nullptr;
  long hr = m_d2dFactory->CreatePathGeometry(&path);
  if (SUCCEEDED(hr)) hr = CombineGeometry(m_combined, geometry, mode, path);
  if (FAILED(hr)) {
    SafeRelease(&path);
    return hr;
  }
  m_combined->Release();
  m_combined = path;
  return hr;
}

// ---- erase runs

long CStrokeDraw::EraseStroke(const std::vector<POINT>& points, bool end) {
  if (points.empty() || m_history.empty()) return 0;
  CPenStroke run;
  for (const POINT& p : points) run.AddPoint(ErasePoint(p));
  long hr = CutAndRedraw(run.GetPoints(), 0);
  if (end) {
    hr = SaveEraseStrokeGeometry();
    m_erasePoints.clear();
  }
  return hr;
}

long CStrokeDraw::CutAndRedraw(const std::vector<StrokePoint>& points, std::size_t first) {
  ID2D1GeometryGroup* area = nullptr;
  long hr = SweptArea(points, first, &area);
  if (SUCCEEDED(hr)) {
    hr = CalAfterEraseStroke(area, D2D1_COMBINE_MODE_EXCLUDE);
    area->Release();
  }
  hr = ClearStroke();
  return DrawHistoryGeometry();
}

long CStrokeDraw::EraseStrokeEx(const POINT& point, bool end) {
  if (m_history.empty()) {
    ClearStroke();
    if (!end) DrawEraseImage(point);
    else m_erasePoints.clear();  // the run ends here; its points start no later band
    return 0;
  }
  m_erasePoints.push_back(ErasePoint(point));
  // The newest rectangle and the band from the previous point to it.
  long hr = CutAndRedraw(m_erasePoints, m_erasePoints.size() - 1);
  if (end) {
    hr = SaveEraseStrokeGeometry();
    m_erasePoints.clear();
  } else {
    hr = DrawEraseImage(point);
  }
  return hr;
}

long CStrokeDraw::SaveEraseStrokeGeometry() {
  if (m_erasePoints.empty()) return 0;
  ID2D1GeometryGroup* area = nullptr;
  const long hr = SweptArea(m_erasePoints, 0, &area);
  if (FAILED(hr)) return hr;
  m_erase.push_back(area);
  StrokeGeometry entry;
  entry.type = 1;
  entry.geometry = area;
  entry.fill = true;
  entry.width = 0;
  m_total.push_back(entry);
  return hr;
}

// ---- undo

long CStrokeDraw::UndoStroke(bool erase) {
  if (m_history.empty()) return 0;
  if (erase) {
    UndoErase();
  } else {
    UndoDraw();
  }
  ClearStroke();
  return DrawHistoryGeometry();
}

long CStrokeDraw::UndoDraw() {
  if (m_history.empty()) return 0;
  ID2D1Geometry* now = m_history.back().geometry;
  ID2D1Geometry* drawn = m_original.empty() ? nullptr : m_original.back().geometry;
  if (now) now->Release();
  if (drawn && drawn != now) drawn->Release();
  m_history.pop_back();
  if (!m_original.empty()) m_original.pop_back();
  // The newest drawn stroke's entry, whatever erase runs came after it.
  for (std::size_t k = m_total.size(); k-- > 0;) {
    if (m_total[k].type == 0) {
      m_total.erase(m_total.begin() + static_cast<std::ptrdiff_t>(k));
      break;
    }
  }
  return 0;
}

long CStrokeDraw::UndoErase() {
  if (m_erase.empty()) return 0;
  m_erase.back()->Release();
  m_erase.pop_back();
  for (std::size_t k = m_total.size(); k-- > 0;) {
    if (m_total[k].type == 1) {
      m_total.erase(m_total.begin() + static_cast<std::ptrdiff_t>(k));
      break;
    }
  }
  // Rebuild every stroke from its drawn shape minus the erase runs recorded after it.
  long hr = 0;
  std::size_t h = 0;
  for (std::size_t i = 0; i < m_total.size(); ++i) {
    const StrokeGeometry& drawn = m_total[i];
    if (drawn.type != 0) continue;
    if (h >= m_history.size()) break;
    StrokeGeometry& entry = m_history[h];
    ID2D1Geometry* original = h < m_original.size() ? m_original[h].geometry : nullptr;
    ++h;
    std::vector<ID2D1Geometry*> later;
    for (std::size_t k = i + 1; k < m_total.size(); ++k) {
      if (m_total[k].type == 1 && m_total[k].geometry) later.push_back(m_total[k].geometry);
    }
    if (later.empty()) {
      if (entry.geometry != original && entry.geometry != drawn.geometry) entry.geometry->Release();
      entry.geometry = drawn.geometry;
      entry.fill = drawn.fill;
      continue;
    }
    ID2D1GeometryGroup* group = nullptr;
    hr = m_d2dFactory ? m_d2dFactory->CreateGeometryGroup(
                            D2D1_FILL_MODE_WINDING, later.data(),
                            static_cast<std::uint32_t>(later.size()), &group)
                      : E_POINTER;
    if (FAILED(hr)) continue;
    ID2D1PathGeometry* path = nullptr;
    hr = CutEntry(drawn, group, D2D1_COMBINE_MODE_EXCLUDE, &path);
    group->Release();
    if (FAILED(hr)) continue;
    if (entry.geometry != original) entry.geometry->Release();
    entry.geometry = path;
    entry.fill = true;
  }
  return hr;
}

// ---- clearing

long CStrokeDraw::ClearAllStroke() {
  SafeRelease(&m_combined);
  for (std::size_t i = 0; i < m_history.size(); ++i) {
    ID2D1Geometry* drawn = i < m_original.size() ? m_original[i].geometry : nullptr;
    if (m_history[i].geometry && m_history[i].geometry != drawn) m_history[i].geometry->Release();
    if (drawn) drawn->Release();
  }
  m_history.clear();
  m_original.clear();
  ReleaseAll(m_erase);
  m_total.clear();  // its geometries were those of the other lists
  return ClearStroke();
}
