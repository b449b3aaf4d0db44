#include "d2canvas/stroke_point.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/clock.h"

std::vector<StrokePoint> IStroke::GetPoints() { return m_points; }

RECT IStroke::GetBounds() {
  RECT r;
  r.left = m_left;
  r.top = m_top;
  r.right = m_right;
  r.bottom = m_bottom;
  return r;
}

void IStroke::SetBounds(RECT bounds) {
  m_left = static_cast<int>(bounds.left);
  m_top = static_cast<int>(bounds.top);
  m_right = static_cast<int>(bounds.right);
  m_bottom = static_cast<int>(bounds.bottom);
}

ID2D1Geometry* IStroke::GetGeometry() { return m_geometry; }

bool IStroke::IsFarEnough(const StrokePoint& point) const {
  const StrokePoint* last = Last();
  if (!last) return true;
  // The same position is never a new point, whatever the widths make of the threshold.
  if (last->x == point.x && last->y == point.y) return false;
  const float threshold = last->width / point.width + 2.0f;
  return std::fabs(last->x - point.x) >= threshold || std::fabs(last->y - point.y) >= threshold;
}

// ---- pencil

void CPencilStroke::AddPoint(StrokePoint point) {
  if (!IsFarEnough(point)) return;
  if (const StrokePoint* last = Last()) {
    StrokePoint mid;
    mid.x = (last->x + point.x) / 2;
    mid.y = (last->y + point.y) / 2;
    mid.width = (last->width + point.width) / 2;
    m_points.push_back(mid);
  }
  m_points.push_back(point);
}

void CPencilStroke::Clear() { m_points.clear(); }

// ---- pen

void CPenStroke::AddPoint(StrokePoint point) {
  if (!IsFarEnough(point)) return;
  if (const StrokePoint* last = Last()) {
    StrokePoint mid;
    mid.x = (last->x + point.x) / 2;
    mid.y = (last->y + point.y) / 2;
    mid.width = point.width;
    AdjustWidth(mid);
    m_points.push_back(mid);
  }
  AdjustWidth(point);
  m_points.push_back(point);
}

void CPenStroke::Clear() {
  m_points.clear();
  m_length = 0;
}

void CPenStroke::AdjustWidth(StrokePoint& point) {
  double factor = CalcWidthFactor(point);
  if (const StrokePoint* last = Last()) {
    const double ratio = last->width / point.width;
    if (std::fabs(ratio - factor) > 0.15) factor = ratio - factor > 0 ? ratio - 0.15 : ratio + 0.15;
  }
  point.width = static_cast<float>(factor * point.width);
}

float CPenStroke::CalcWidthFactor(const StrokePoint& point) {
  const float d = DistanceToLast(point.x, point.y);
  const float length = AddLength(point);
  double shape;
  if (length == 0) {
    shape = 0.5;
  } else if (d == length) {
    shape = 1.0;  // first segment of the stroke
  } else if (d < 10) {
    shape = std::pow(0.1 * d, 0.4) + 0.2;
  } else if (d > length - 10.0f) {
    shape = std::pow(0.1 * (static_cast<double>(length) - d), 0.4) + 0.2;
  } else {
    shape = 1.0;
  }
  const double distance = std::max(0.1, 1.0 - 0.1 * std::sqrt(static_cast<double>(d)));
  return static_cast<float>(shape * distance);
}

float CPenStroke::DistanceToLast(float x, float y) const {
  const StrokePoint* last = Last();
  if (!last) return 0;
  const double dx = static_cast<double>(x) - last->x;
  const double dy = static_cast<double>(y) - last->y;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

float CPenStroke::AddLength(const StrokePoint& point) {
  m_length += DistanceToLast(point.x, point.y);
  return m_length;
}

// ---- brush

CMaoStroke::CMaoStroke(const CMaoStroke& other) : IStroke(other) {
  if (m_geometry) m_geometry->AddRef();
}

CMaoStroke& CMaoStroke::operator=(const CMaoStroke& other) {
  if (this == &other) return *this;
  if (other.m_geometry) other.m_geometry->AddRef();
  if (m_geometry) m_geometry->Release();
  IStroke::operator=(other);
  return *this;
}

void CMaoStroke::AddPoint(StrokePoint point) {
  if (!IsFarEnough(point)) return;
  const size_t n = m_points.size();
  TaperWidths(point);
  // Milliseconds since the process started: fits an int for weeks of drawing.
  point.time = static_cast<int>(platform::uptime_ms());
  if (n > 0) {
    const StrokePoint& last = m_points.back();
    StrokePoint mid;
    mid.x = (last.x + point.x) / 2;
    mid.y = (last.y + point.y) / 2;
    mid.width = (last.width + point.width) / 2;
    mid.time = static_cast<int>((static_cast<int64_t>(last.time) + point.time) / 2);
    m_points.push_back(mid);
  }
  m_points.push_back(point);
}

void CMaoStroke::Clear() {
  m_points.clear();
  if (m_geometry) {
    m_geometry->Release();
    m_geometry = nullptr;
  }
}

float CMaoStroke::TaperWidths(StrokePoint& point) {
  const float w = point.width;
  const size_t n = m_points.size();
  switch (n) {
    case 0:
      break;
    case 1:
      point.width = 0.8f * w;
      break;
    case 3:
      point.width = 0.6f * w;
      break;
    case 5:
      point.width = 0.4f * w;
      break;
    default: {
      static const float kTail[5] = {0.6f, 0.7f, 0.8f, 0.9f, 1.0f};  // newest first
      for (size_t i = 0; i < n; ++i) {
        const size_t fromNewest = n - 1 - i;
        m_points[i].width = fromNewest < 5 ? kTail[fromNewest] * w : w;
      }
      point.width = 0.4f * w;
      break;
    }
  }
  return point.width;
}
