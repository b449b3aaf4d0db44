#pragma once
// A stroke is a list of sampled points, each with its own width, kept by one of the
// stroke kinds behind IStroke. IStroke's virtual slots are part of the exported
// interface: a host may implement it and hand its own strokes to the drawer.
#include <vector>

#include "d2canvas/d2canvas_export.h"
#include "d2canvas/d2d/geometry.h"
#include "d2canvas/d2d/types.h"

struct D2CANVAS_API StrokePoint {
  float x = 0;
  float y = 0;
  float width = 0;  // full width of the stroke here (diameter of the dot)
  int reserved = 0;  // carried along, never read
  int time = 0;      // milliseconds when the brush kind took the point, else 0
};

enum PenType { PenPencil = 0, PenPen = 1, PenMao = 2 };

// No virtual destructor on purpose: the slot table below is the whole layout a host's
// own implementation follows. The library never deletes a stroke through IStroke; it
// destroys the strokes it creates through their own type.
class D2CANVAS_API IStroke {
 public:
  virtual void AddPoint(StrokePoint point) = 0;
  virtual void Clear() = 0;
  virtual void Spare() = 0;
  virtual std::vector<StrokePoint> GetPoints();
  virtual RECT GetBounds();
  virtual void SetBounds(RECT bounds);
  virtual ID2D1Geometry* GetGeometry();

  // True when the point is far enough from the last one to be taken.
  bool IsFarEnough(const StrokePoint& point) const;

 protected:
  IStroke() = default;
  IStroke(const IStroke&) = default;
  IStroke& operator=(const IStroke&) = default;
  ~IStroke() = default;

  const StrokePoint* Last() const { return m_points.empty() ? nullptr : &m_points.back(); }

  std::vector<StrokePoint> m_points;
  int m_left = 0;
  int m_top = 0;
  int m_right = 0;
  int m_bottom = 0;
  ID2D1Geometry* m_geometry = nullptr;
};

// Even width: a midpoint before every point after the first.
class D2CANVAS_API CPencilStroke final : public IStroke {
 public:
  CPencilStroke() = default;
  CPencilStroke(const CPencilStroke&) = default;
  CPencilStroke& operator=(const CPencilStroke&) = default;
  ~CPencilStroke() = default;

  void AddPoint(StrokePoint point) override;
  void Clear() override;
  void Spare() override {}
};

// Width from the distance to the previous point and the length drawn so far; the
// factor moves by at most 0.15 per point.
class D2CANVAS_API CPenStroke final : public IStroke {
 public:
  CPenStroke() = default;
  CPenStroke(const CPenStroke&) = default;
  CPenStroke& operator=(const CPenStroke&) = default;
  ~CPenStroke() = default;

  void AddPoint(StrokePoint point) override;
  void Clear() override;
  void Spare() override {}

  void AdjustWidth(StrokePoint& point);
  float CalcWidthFactor(const StrokePoint& point);
  float DistanceToLast(float x, float y) const;
  float AddLength(const StrokePoint& point);

 private:
  float m_length = 0;  // path length of all points so far
};

// A brush whose newest points narrow toward the tip; the tail's widths are rewritten
// with every point.
class D2CANVAS_API CMaoStroke final : public IStroke {
 public:
  CMaoStroke() = default;
  // A copy holds a reference of its own to the geometry, which Clear releases.
  CMaoStroke(const CMaoStroke& other);
  CMaoStroke& operator=(const CMaoStroke& other);
  ~CMaoStroke() = default;

  void AddPoint(StrokePoint point) override;
  void Clear() override;
  void Spare() override {}

  float TaperWidths(StrokePoint& point);
};
