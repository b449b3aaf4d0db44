// Whole-stroke, centre-line and frame renderings, and moving one history entry.
#include <cstdint>

#include "d2canvas/stroke_draw.h"

long CStrokeDraw::DrawPenStrokeEx(IStroke& stroke, bool save) {
  const std::vector<StrokePoint> pts = stroke.GetPoints();
  const int n = static_cast<int>(pts.size());
  if (n < 1) return 1;
  std::vector<ID2D1Geometry*> pieces;
  long hr = 0;
  auto draw = [&](Piece piece) {
    ID2D1Geometry* g = nullptr;
    hr = MakePiece(pts, piece, &g);
    if (FAILED(hr) || !g) return;
    hr = DrawGeometry(g, m_penWidth, true);
    if (save) {
      pieces.push_back(g);
    } else {
      g->Release();
    }
  };
  auto dot = [&](int i) { draw(Piece::Of(Piece::Dot, i)); };
  if (n == 1) {
    dot(0);
  } else if (n == 2) {
    dot(0);
    draw(Piece::Of(Piece::Segment, 0, 1));
    dot(1);
  } else {
    int i = 0;
    while (i < n) {
      dot(i);
      if (i == n - 1) {
        dot(i);
        i += 1;
      } else if (i == 0 || i == n - 3) {
        draw(Piece::Of(Piece::Quad, i, i + 1, i + 2));
        i += 2;
      } else if (i == n - 2) {
        // Two points left at a joint: a straight run to the last one.
        draw(Piece::Of(Piece::Segment, i, i + 1));
        i += 1;
      } else {
        draw(Piece::Of(Piece::Cubic, i, i + 1, i + 2, i + 3));
        i += 3;
      }
    }
  }
  if (save) {
    hr = SaveStrokeGeometry(pieces, true);
    for (ID2D1Geometry* g : pieces) g->Release();
  }
  return hr;
}

long CStrokeDraw::AddCentrePiece(const std::vector<StrokePoint>& pts, Piece piece, RECT* bounds) {
  if (!m_d2dFactory) return E_POINTER;
  ID2D1Geometry* geometry = nullptr;
  long hr = S_OK;
  if (piece.kind == Piece::Mark) {
    // A disc on the surface; kept as a tiny ellipse that the pen width outlines later.
    const StrokePoint& q = pts[piece.p[0]];
    DrawEllipse(q.x, q.y, q.width / 2, q.width / 2, q.width, true);
    ID2D1EllipseGeometry* ellipse = nullptr;
    hr = m_d2dFactory->CreateEllipseGeometry(
        D2D1::Ellipse(D2D1::Point2F(q.x, q.y), 0.0001f, 0.0001f), &ellipse);
    geometry = ellipse;
  } else {
    ID2D1PathGeometry* path = nullptr;
    ID2D1GeometrySink* sink = nullptr;
    hr = OpenPath(&path, &sink);
    if (SUCCEEDED(hr)) {
      const StrokePoint& a = pts[piece.p[0]];
      sink->BeginFigure(D2D1::Point2F(a.x, a.y), D2D1_FIGURE_BEGIN_FILLED);
      if (piece.kind == Piece::Line) {
        const StrokePoint& b = pts[piece.p[1]];
        sink->AddLine(D2D1::Point2F(b.x, b.y));
      } else {
        const StrokePoint& c = pts[piece.p[1]];
        const StrokePoint& e = pts[piece.p[2]];
        D2D1_QUADRATIC_BEZIER_SEGMENT q = {D2D1::Point2F(c.x, c.y), D2D1::Point2F(e.x, e.y)};
        sink->AddQuadraticBezier(&q);
      }
      sink->EndFigure(D2D1_FIGURE_END_OPEN);
      hr = ClosePath(&path, sink);
    }
    geometry = path;
    // The outline's width is the named point's (p[3]).
    if (geometry) hr = DrawGeometry(geometry, pts[piece.p[3]].width, false);
  }
  if (FAILED(hr) || !geometry) {
    if (geometry) geometry->Release();
    return hr;
  }
  if (m_pieceLog) m_pieceLog->push_back(piece);
  m_segments.push_back(geometry);
  m_pieces.push_back(piece);
  if (bounds) StoreWidenedBounds(geometry, 20.0f, bounds);
  return hr;
}

RECT CStrokeDraw::DrawPath(IStroke& stroke, bool /*end*/) {
  const std::vector<StrokePoint> pts = stroke.GetPoints();
  const int n = static_cast<int>(pts.size());
  RECT rect{0, 0, 0, 0};
  auto mark = [&](int k, RECT* r) { AddCentrePiece(pts, Piece::Of(Piece::Mark, k), r); };
  // p[3] names the point whose width outlines the piece.
  auto line = [&](int a, int b, int widthOf) {
    AddCentrePiece(pts, Piece::Of(Piece::Line, a, b, -1, widthOf), &rect);
  };
  if (n <= 0) return rect;
  if (n == 1) {
    mark(0, &rect);
  } else if (n <= 3) {
    line(0, 1, 1);
    mark(0, nullptr);
    m_lastDrawn = 1;
  } else {
    int i = m_lastDrawn;
    while (i < n - 1) {
      if (i != m_lastDrawn) mark(i, nullptr);
      if (i == n - 2) {
        i += 1;
      } else if (i == 0) {
        line(0, 1, 0);
        i += 1;
      } else {
        AddCentrePiece(pts, Piece::Of(Piece::Curve, i, i + 1, i + 2, i), &rect);
        i += 2;
      }
    }
    m_lastDrawn = n - 2;
  }
  return rect;
}

RECT CStrokeDraw::DrawPath(const POINT& point, bool end) {
  if (!m_stroke) {
    m_stroke = new CPencilStroke();
    m_runOffered = 0;
    m_lastDrawn = 0;
  }
  const std::size_t before = m_stroke->GetPoints().size();
  OfferPoint(point);
  RECT rect{0, 0, 0, 0};
  if (m_stroke->GetPoints().size() != before) rect = DrawPath(*m_stroke, end);
  if (end) {
    m_lastDrawn = 0;
    const std::vector<StrokePoint> pts = m_stroke->GetPoints();
    const int n = static_cast<int>(pts.size());
    if (n > 2) {
      AddCentrePiece(pts, Piece::Of(Piece::Line, n - 2, n - 1, -1, 0), nullptr);
      AddCentrePiece(pts, Piece::Of(Piece::Mark, n - 1), nullptr);
    }
    SaveStrokeGeometry(m_segments, false);
    ReleaseSegments();
    DestroyStroke();
  }
  return rect;
}

long CStrokeDraw::DrawRounds(D2D_RECT_F rect, unsigned long rgb, float width) {
  SetBrushColor(D2D1::ColorF(static_cast<std::uint32_t>(rgb), 1.0f));
  const float r = 10.0f;
  const float midX = (rect.left + rect.right) / 2;
  DrawRectangle(rect, width, false);
  DrawEllipse(rect.left, rect.top, r, r, width, true);
  DrawEllipse(rect.right, rect.top, r, r, width, true);
  DrawEllipse(rect.left, rect.bottom, r, r, width, true);
  DrawEllipse(rect.right, rect.bottom, r, r, width, true);
  DrawEllipse(midX, rect.top - 20.0f, r, r, width, true);
  DrawLine(midX, rect.top, midX, rect.top - 20.0f, width);
  return 0;
}

long CStrokeDraw::TranslateStrokeGeometry(int index, D2D_MATRIX_3X2_F matrix) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_history.size()) return 1;
  StrokeGeometry& entry = m_history[static_cast<std::size_t>(index)];
  ID2D1TransformedGeometry* moved = nullptr;
  const long hr = TranslateGeometry(entry.geometry, matrix, &moved);
  if (FAILED(hr) || !moved) return hr;
  const std::size_t i = static_cast<std::size_t>(index);
  ID2D1Geometry* drawn = i < m_original.size() ? m_original[i].geometry : nullptr;
  if (entry.geometry != drawn) entry.geometry->Release();
  entry.geometry = moved;
  DrawHistoryGeometry();
  return hr;
}
