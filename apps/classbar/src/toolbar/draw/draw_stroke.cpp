// The overlay's ink: pen samples through the engine into path items, and the
// geometry of strokes and of the eraser's sweep.
#include <QColor>
#include <QDateTime>
#include <QGraphicsPathItem>
#include <QPen>

#include <cmath>
#include <optional>

#include "apps/classbar/src/toolbar/draw/draw_manager.h"
#include "apps/classbar/src/toolbar/draw/draw_scene.h"
#include "apps/classbar/src/toolbar/draw/draw_scene_set.h"
#include "common/qt/ink_ahead.h"
#include "common/qt/path_clip.h"

// Envelope brushes (2 and 4) give closed contours; every other brush gives points
// with half-widths, drawn as a swept band with round ends (so a pencil shows too).
// A release whose sample gives no output still closes the stroke.
void DrawManager::addStroke(const StrokeSample& input) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (input.last && engine_.nextPointId == 0) return;  // its stroke has ended already
  DrawScene* page = currentSet_ ? currentSet_->currentScene() : nullptr;
  StrokeSample sample = input;
  sample.pointId = engine_.nextPointId;
  engine_.nextPointId = sample.last ? 0 : sample.pointId + 1;
  strokePage_ = sample.last ? nullptr : page;
  penAt_ = QPointF(sample.x, sample.y);
  std::vector<StrokeSample> results;
  engine_.beautifyStroke(sample, sample.last, results);
  if (!page) return;
  if (sample.last) withdrawInkAhead();
  else showInkAhead(page, sample);
  addInk(page, results, sample.last);
}

void DrawManager::addInk(DrawScene* page, const std::vector<StrokeSample>& results, bool last) {
  if (results.empty()) {
    if (last) page->endStroke();
    return;
  }
  const bool envelope = brushType_ == 2 || brushType_ == 4;
  auto* item = new QGraphicsPathItem(envelope ? contourOutline(results) : pointOutline(results));
  item->setBrush(QColor(static_cast<QRgb>(penColor_)));
  item->setPen(Qt::NoPen);
  page->addPathItem(item, last);
}

void DrawManager::endStrokeUnderWay(bool leaving) {
  endPenStroke();
  endEraseGesture(leaving);
}

void DrawManager::endPenStroke(bool keepInk) {
  if (engine_.nextPointId == 0) return;
  StrokeSample sample;
  sample.x = static_cast<float>(penAt_.x());
  sample.y = static_cast<float>(penAt_.y());
  sample.pointId = engine_.nextPointId;
  sample.time = QDateTime::currentMSecsSinceEpoch();
  sample.last = true;
  engine_.nextPointId = 0;
  DrawScene* page = strokePage_;
  strokePage_ = nullptr;
  withdrawInkAhead();
  std::vector<StrokeSample> results;
  engine_.beautifyStroke(sample, true, results);
  if (page && keepInk) addInk(page, results, true);
}

void DrawManager::withdrawStroke() {
  std::lock_guard<std::mutex> lock(mutex_);
  DrawScene* page = strokePage_;
  endPenStroke(false);
  if (page) page->dropStroke();
  endEraseGesture(true);
}

// Not leaving, the eraser is still down on its page: its marker stays there.
void DrawManager::endEraseGesture(bool leaving) {
  if (!erasePage_) return;
  erasePage_->commitErase();
  if (!leaving) return;
  erasePage_->eraserItem()->setOpacity(0);
  erasePage_ = nullptr;
}

// The engine answers a sample with the outline up to the sample before it.
void DrawManager::showInkAhead(DrawScene* page, const StrokeSample& sample) {
  if (!InkAheadItem::enabled()) return;
  const QPointF point(sample.x, sample.y);
  if (aheadPage_ != page) withdrawInkAhead();
  if (sample.pointId == 0 || aheadPage_ != page) aheadFrom_ = point;
  page->inkAhead()->showSegment(page, aheadFrom_, point, QColor(static_cast<QRgb>(penColor_)), penWidth_);
  aheadPage_ = page;
  aheadFrom_ = point;
}

void DrawManager::withdrawInkAhead() {
  if (aheadPage_) aheadPage_->withdrawInkAhead();
  aheadPage_ = nullptr;
}

// The stroke is the union of the contours, united one by one, each filling where
// it winds (the nib's hook at a quick end crosses itself): added to one path
// turning the same way they would cancel where one's loop turns against
// another. The polygon clipper unites them (pathclip, at 1/1024 px) far more
// cheaply than the painter path's own union, which takes over only where the
// clipper cannot take a contour (a coordinate beyond its range; pathclip logs it),
// so that the answer's ink still shows.
QPainterPath DrawManager::contourOutline(const std::vector<StrokeSample>& points) {
  std::vector<QPolygonF> contours(1);
  for (const StrokeSample& p : points) {
    contours.back() << QPointF(p.x, p.y);
    if (p.last) contours.emplace_back();
  }
  // Points after the last contour end close no contour: they are no part of
  // the outline (an answer without any contour end gives an empty one).
  contours.pop_back();
  if (std::optional<QPainterPath> united = pathclip::uniteEach(contours)) return *united;
  QPainterPath outline;
  outline.setFillRule(Qt::WindingFill);
  for (const QPolygonF& contour : contours) {
    QPainterPath figure;
    figure.setFillRule(Qt::WindingFill);
    figure.addPolygon(contour);
    figure.closeSubpath();
    outline = outline.united(figure);
  }
  return outline;
}

namespace {
QPainterPath cap(const StrokeSample& p) {
  QPainterPath path;
  path.addEllipse(QPointF(p.x, p.y), p.width, p.width);
  return path;
}
}  // namespace

// United rather than added: with the winding rule, a cap and the band drawn in
// opposite directions would cancel where they overlap.
QPainterPath DrawManager::pointOutline(const std::vector<StrokeSample>& points) {
  QPainterPath outline = cap(points.front());
  outline.setFillRule(Qt::WindingFill);
  if (points.size() < 2) return outline;
  QPainterPath band;
  band.setFillRule(Qt::WindingFill);
  brushOutline(points, band);
  return outline.united(band).united(cap(points.back()));
}

void DrawManager::brushOutline(const std::vector<StrokeSample>& points, QPainterPath& path) {
  std::vector<QPointF> left, right;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const StrokeSample& a = points[i];
    const StrokeSample& b = points[i + 1];
    const float angle = std::atan2(b.y - a.y, b.x - a.x);
    const float s = std::sin(angle), c = std::cos(angle);
    left.emplace_back(a.x - a.width * s, a.y + a.width * c);
    left.emplace_back(b.x - b.width * s, b.y + b.width * c);
    right.emplace_back(a.x + a.width * s, a.y - a.width * c);
    right.emplace_back(b.x + b.width * s, b.y - b.width * c);
  }
  if (right.empty()) return;
  path.moveTo(right.front());
  for (std::size_t i = 1; i < right.size(); ++i) path.lineTo(right[i]);
  for (auto it = left.rbegin(); it != left.rend(); ++it) path.lineTo(*it);
}

QRectF DrawManager::eraserRect(const QPointF& center, const QSizeF& eraser) {
  return QRectF(center.x() - eraser.width() / 2, center.y() - eraser.height() / 2,
                static_cast<int>(eraser.width()), static_cast<int>(eraser.height()));
}

int DrawManager::strokeDirection(const QPointF& from, const QPointF& to) {
  const qreal dx = to.x() - from.x();
  const qreal dy = to.y() - from.y();
  if (dx < 0) return dy < 0 ? 1 : dy > 0 ? 7 : 0;
  if (dx > 0) return dy < 0 ? 3 : dy > 0 ? 5 : 4;
  return dy < 0 ? 2 : dy > 0 ? 6 : 8;
}

QPainterPath DrawManager::strokeOutline(const QPointF& from, const QPointF& to, const QSizeF& eraser) {
  const QRectF r1 = eraserRect(from, eraser);
  const QRectF r2 = eraserRect(to, eraser);
  QPointF a, b, c, d;  // (0, 0) each when the eraser did not move
  switch (strokeDirection(from, to)) {
    case 0: a = r1.bottomLeft(), b = r2.bottomRight(), c = r2.topRight(), d = r1.topLeft(); break;
    case 1: a = r1.bottomLeft(), b = r2.bottomLeft(), c = r2.topRight(), d = r1.topRight(); break;
    case 2: a = r1.topLeft(), b = r2.bottomLeft(), c = r2.bottomRight(), d = r1.topRight(); break;
    case 3: a = r1.topLeft(), b = r2.topLeft(), c = r2.bottomRight(), d = r1.bottomRight(); break;
    case 4: a = r1.topRight(), b = r2.topLeft(), c = r2.bottomLeft(), d = r1.bottomRight(); break;
    case 5: a = r1.topRight(), b = r2.topRight(), c = r2.bottomLeft(), d = r1.bottomLeft(); break;
    case 6: a = r1.bottomRight(), b = r2.topRight(), c = r2.topLeft(), d = r1.bottomLeft(); break;
    case 7: a = r1.bottomRight(), b = r2.bottomRight(), c = r2.topLeft(), d = r1.topLeft(); break;
    default: break;
  }
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  path.moveTo(a);
  path.lineTo(b);
  path.lineTo(c);
  path.lineTo(d);
  path.lineTo(a);
  return path;
}
