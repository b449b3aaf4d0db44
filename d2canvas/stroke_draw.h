#pragma once
// The stroke drawer: turns pointer positions into pen, pencil or brush strokes, draws
// each stroke's outline piece by piece while the pointer moves, and at the stroke's end
// keeps it as one geometry in its history lists, from which it redraws the surface.
#include <cstdint>
#include <vector>

#include "d2canvas/canvas.h"
#include "d2canvas/stroke_point.h"

// One history entry: a drawn stroke (type 0) or an erase run (type 1). The geometry
// pointer is shared, never counted by the entry.
struct D2CANVAS_API StrokeGeometry {
  int type = 0;
  ID2D1Geometry* geometry = nullptr;
  D2D1_COLOR_F color = {0, 0, 0, 1};
  int reserved = 0;
  bool fill = true;  // filled, else outlined with `width`
  float width = 0;
};

// A snapshot of a drawer's lists; copies share the geometries without references.
struct D2CANVAS_API HistoryStroke {
  std::vector<StrokeGeometry> history;
  std::vector<StrokeGeometry> original;
  std::vector<ID2D1Geometry*> erase;
  std::vector<StrokeGeometry> total;

  void Clear();
};

// Where point b lies seen from point a (y downward).
enum Direction {
  DirLeft = 0,
  DirLeftUp = 1,
  DirUp = 2,
  DirRightUp = 3,
  DirRight = 4,
  DirRightDown = 5,
  DirDown = 6,
  DirLeftDown = 7,
  DirNone = 8,
};

struct StrokeDrawInspector;

class D2CANVAS_API CStrokeDraw : public CD2Canvas {
 public:
  CStrokeDraw();
  explicit CStrokeDraw(PenType penType);
  // A copy holds references of its own to every geometry and bitmap it shares and its
  // own copy of the stroke in progress. The list geometries stay to be released with
  // ClearAllStroke, once per drawer.
  CStrokeDraw(const CStrokeDraw& other);
  CStrokeDraw& operator=(const CStrokeDraw& other);
  ~CStrokeDraw();

  // Settings.
  void SetPen(PenType penType, float width);
  void SetPenType(PenType penType);
  void SetPenWidth(float width);
  void SetColor(unsigned long rgb);
  void SetBgColor(unsigned long rgb);
  void SetBgColorA(unsigned long rgb, int alpha);
  float GetDPI();
  using CD2Canvas::CreateSolidColorBrush;
  long CreateSolidColorBrush(unsigned long rgb);

  // Live drawing; points are in target coordinates.
  long DrawStroke(const std::vector<POINT>& points, bool end);
  RECT DrawStroke(const POINT& point, bool end);
  RECT DrawStroke(IStroke& stroke, bool end);
  RECT DrawPenStroke(IStroke& stroke, bool end);
  RECT DrawMaoStroke(IStroke& stroke, bool end);

  // History and background.
  long DrawHistoryGeometry();
  long DrawHistoryGeometry(HistoryStroke& snapshot);
  long DrawHistoryGeometry(std::vector<StrokeGeometry>& history,
                           std::vector<StrokeGeometry>& original,
                           std::vector<ID2D1Geometry*>& erase);
  std::vector<StrokeGeometry>& GetHistoryGeometry();
  std::vector<StrokeGeometry> GetOriginalGeometry();
  std::vector<ID2D1Geometry*> GetEraseGeometry();
  std::vector<StrokeGeometry> GetTotalGeometry();
  HistoryStroke GetHistoryStroke();
  long DrawBkImage(const wchar_t* file, float x, float y, float w, float h);
  long ClearStroke();

  // Erasing: a rectangle dragged over the surface cuts the area it sweeps out of every
  // drawn stroke; a finished run is recorded so that undo can rebuild the strokes.
  void SetEraseSize(float width, float height);
  void SetErase(float width, float height, const wchar_t* image);
  long DrawEraseImage(const POINT& point);
  long EraseStroke(const std::vector<POINT>& points, bool end);
  long EraseStrokeEx(const POINT& point, bool end);
  // Undoes the last erase run (true) or the last drawn stroke (false) and redraws.
  long UndoStroke(bool erase);
  long UndoErase();
  long UndoDraw();
  // Drops every history entry and erase area (releasing their geometries) and clears
  // the surface; a stroke in progress is not touched.
  long ClearAllStroke();

  // Other renderings: a whole stroke in one pass, a centre line of varying width, a
  // frame with handles, and moving one history entry.
  long DrawPenStrokeEx(IStroke& stroke, bool save);
  RECT DrawPath(IStroke& stroke, bool end);
  RECT DrawPath(const POINT& point, bool end);
  long DrawRounds(D2D_RECT_F rect, unsigned long rgb, float width);
  long TranslateStrokeGeometry(int index, D2D_MATRIX_3X2_F matrix);

 private:
  friend struct StrokeDrawInspector;

  // What a piece of a stroke is, by the indices of its points: filled outlines (dot,
  // segment, quadratic, cubic) or centre-line marks and lines.
  struct Piece {
    enum Kind : std::uint8_t { Dot, Segment, Quad, Cubic, Mark, Line, Curve };
    Kind kind;
    int p[4];  // unused indices are -1; a centre line's p[3] names the point of its width
    int First() const { return p[0]; }

    static Piece Of(Kind kind, int a, int b = -1, int c = -1, int d = -1) {
      return Piece{kind, {a, b, c, d}};
    }
  };

  long DrawFinalPenStroke();
  long SaveStrokeGeometry(std::vector<ID2D1Geometry*> segments, bool fill);

  // A fresh path of the factory, open, with winding fill; ClosePath closes it (the
  // path is released when that fails).
  long OpenPath(ID2D1PathGeometry** path, ID2D1GeometrySink** sink);
  static long ClosePath(ID2D1PathGeometry** path, ID2D1GeometrySink* sink);
  // A painter path's figures as a path geometry, each figure closed.
  long PathFromPainterPath(const QPainterPath& source, ID2D1PathGeometry** out);
  long CreateEllipseStrokeGeometry(const StrokePoint& p, ID2D1EllipseGeometry** out);
  long CreateLineStrokeGeometry(const StrokePoint& a, const StrokePoint& b,
                                ID2D1PathGeometry** out);
  long CreateBezierStrokeGeometry(const StrokePoint& p1, const StrokePoint& p2,
                                  const StrokePoint& p3, ID2D1PathGeometry** out);
  long CreateBezier3StrokeGeometry(const StrokePoint& p1, const StrokePoint& p2,
                                   const StrokePoint& p3, const StrokePoint& p4,
                                   ID2D1PathGeometry** out);

  // Builds, fills and keeps one piece of the stroke in progress; `bounds` gets its
  // widened bounds when given. A piece that cannot be made is left out.
  long AddPiece(const std::vector<StrokePoint>& pts, Piece piece, RECT* bounds);
  // A centre-line piece or mark: drawn, then kept in m_segments.
  long AddCentrePiece(const std::vector<StrokePoint>& pts, Piece piece, RECT* bounds);
  long MakePiece(const std::vector<StrokePoint>& pts, const Piece& piece, ID2D1Geometry** out);
  // One brush step; `refill` first fills again the pieces the step keeps.
  RECT MaoStep(IStroke& stroke, bool refill);
  // Offers points to the stroke in progress, creating it for the pen type; false when
  // the pen type draws nothing.
  bool EnsureStroke();
  void OfferPoint(const POINT& point);
  long FinishStroke();
  void ReleaseSegments();
  // The geometry's bounds widened by a stroke of `width`, truncated toward zero.
  static void StoreWidenedBounds(ID2D1Geometry* geometry, float width, RECT* out);
  void DestroyStroke();
  void SetBrushColor(const D2D1_COLOR_F& color);
  void ReleaseOwned();
  void CopyFrom(const CStrokeDraw& other);

  // Erasing.
  long CreateRectStrokeGeometry(const StrokePoint& p, ID2D1RectangleGeometry** out);
  long CreateEraseLineGeometry(const StrokePoint& a, const StrokePoint& b,
                               ID2D1PathGeometry** out);
  Direction GetDirection(const StrokePoint& a, StrokePoint b);
  long CalAfterEraseStroke(ID2D1Geometry* area, D2D1_COMBINE_MODE mode);
  long CalHistoryStroke(ID2D1Geometry* geometry, D2D1_COMBINE_MODE mode);
  long SaveEraseStrokeGeometry();
  StrokePoint ErasePoint(const POINT& point) const;
  // The rectangles at the points and the bands between neighbours, as one group.
  long SweptArea(const std::vector<StrokePoint>& points, std::size_t first,
                 ID2D1GeometryGroup** out);
  // Cuts the area swept from points[first] on out of the history and redraws.
  long CutAndRedraw(const std::vector<StrokePoint>& points, std::size_t first);
  // The entry's shape combined with `area`; an outlined entry is widened to its area
  // first.
  long CutEntry(const StrokeGeometry& drawn, ID2D1Geometry* area, D2D1_COMBINE_MODE mode,
                ID2D1PathGeometry** out);

  PenType m_penType = PenPen;
  float m_penWidth = 5.0f;
  unsigned long m_penColor = 0;
  unsigned long m_bgColor = 0;
  float m_bgAlpha = 1.0f;
  float m_eraseHeight = 0;
  float m_eraseWidth = 0;
  ID2D1Geometry* m_combined = nullptr;
  std::vector<StrokeGeometry> m_history;
  std::vector<StrokeGeometry> m_original;
  std::vector<ID2D1Geometry*> m_erase;
  D2D_RECT_F m_bgRect = {0, 0, 0, 0};
  ID2D1Bitmap* m_bgBitmap = nullptr;
  ID2D1Bitmap* m_eraseBitmap = nullptr;
  std::vector<StrokePoint> m_erasePoints;
  IStroke* m_stroke = nullptr;
  int m_lastDrawn = 0;
  std::vector<ID2D1Geometry*> m_segments;
  std::vector<StrokeGeometry> m_total;

  // Beside m_segments, index for index: what each kept piece is.
  std::vector<Piece> m_pieces;
  // Points of the host's run already offered to the stroke in progress.
  std::size_t m_runOffered = 0;
  // When set, every piece made is also recorded here (tests read it).
  std::vector<Piece>* m_pieceLog = nullptr;
};
