// The annotation overlay's ink, offscreen, with the real ink engine:
//  1. cost per pen sample through the overlay (engine, outline, ink item into the
//     page) against the engine call alone and the engine with the outline, measured
//     in the same rounds on the same strokes, for the fountain-pen nib (contours)
//     and the pencil (points with widths);
//  2. cost per eraser event on a page of about 2,000 ink items, against the same
//     gestures on an empty page, and the end of a gesture (its undo step);
//  3. cost per eraser event on pages of 100, 1,000 and 10,000 items where the
//     gestures cross the same 100 items on every page (the rest lie beside them).
// Every figure is the median of the rounds.
#include <QApplication>
#include <QGraphicsPathItem>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "apps/classbar/src/toolbar/draw/draw_manager.h"
#include "apps/classbar/src/toolbar/draw/draw_scene.h"
#include "apps/classbar/src/toolbar/draw/draw_scene_set.h"
#include "bench/classbar/percentile.h"
#include "common/cm_string.h"
#include "platform/qt/dpi_awareness.h"

using Clock = std::chrono::steady_clock;

namespace {

double us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

constexpr int kSamples = 50;  // per stroke
constexpr int kStrokes = 20;  // per round

// Stroke k of a round: a wavy line across the page.
QPointF strokePoint(int k, int i) {
  return QPointF(60 + i * 12, 30 + (k % 40) * 14 + 6 * std::sin(i / 4.0));
}

DrawManager& dm() { return DrawManager::instance(); }
DrawScene* page() { return dm().currentSceneSet()->currentScene(); }

void setUpEngine(BeautifyEngine& engine, int brush) {
  engine.createInstance();
  engine.setParam("speed_weight", "1.000000");
  engine.setParam("brush_type", std::to_string(brush));
  engine.setParam("stroke_max_width", "3.000000");
  engine.setParam("stroke_min_width", "0.600000");
}

StrokeSample sampleAt(const QPointF& p, int id, bool last) {
  StrokeSample s;
  s.x = static_cast<float>(p.x());
  s.y = static_cast<float>(p.y());
  s.pointId = id;
  s.last = last;
  s.time = std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
               .count();
  return s;
}

// One round of kStrokes strokes in each of the three ways; µs per sample.
struct PenRound {
  double engine, outline, overlay;
};

// The strokes through the engine client alone, with or without the outline.
Clock::duration engineRound(BeautifyEngine& alone, int brush, bool outline) {
  const bool envelope = brush == 2 || brush == 4;
  Clock::duration total{};
  for (int k = 0; k < kStrokes; ++k) {
    for (int i = 0; i < kSamples; ++i) {
      std::vector<StrokeSample> out;
      const StrokeSample s = sampleAt(strokePoint(k, i), i, i + 1 == kSamples);
      const auto t0 = Clock::now();
      alone.beautifyStroke(s, s.last, out);
      if (outline && !out.empty()) {
        const QPainterPath path =
            envelope ? DrawManager::contourOutline(out) : DrawManager::pointOutline(out);
        (void)path;
      }
      total += Clock::now() - t0;
    }
  }
  return total;
}

PenRound penRound(BeautifyEngine& alone, int brush) {
  PenRound r{};
  const Clock::duration engineTime = engineRound(alone, brush, false);
  const Clock::duration outlineTime = engineRound(alone, brush, true);
  Clock::duration overlayTime{};
  for (int k = 0; k < kStrokes; ++k) {
    for (int i = 0; i < kSamples; ++i) {
      const int kind = i == 0 ? 1 : i + 1 == kSamples ? 3 : 5;
      const auto t0 = Clock::now();
      dm().onMouseInput({kind, strokePoint(k, i)});
      overlayTime += Clock::now() - t0;
    }
  }
  const double n = kStrokes * kSamples;
  r.engine = us(engineTime) / n;
  r.outline = us(outlineTime) / n;
  r.overlay = us(overlayTime) / n;
  return r;
}

void penBench(int brush, const char* name, int rounds) {
  BeautifyEngine alone;
  setUpEngine(alone, brush);
  dm().setPen(brush, 3.0f, 0xFF1C1C);
  dm().setDrawModeByName("pen");
  std::vector<double> engine, outline, overlay;
  for (int r = 0; r < rounds; ++r) {
    const PenRound round = penRound(alone, brush);
    engine.push_back(round.engine);
    outline.push_back(round.outline);
    overlay.push_back(round.overlay);
    dm().clear("", true);
  }
  const double e = median(engine), o = median(outline), w = median(overlay);
  std::printf("| %s | %.1f | %.1f (%.2fx) | %.1f (%.2fx) |\n", name, e, o, o / e, w, w / e);
}

// Vertical gestures of 100 events each across the page; µs per event.
struct EraseRound {
  std::vector<double> events;
  std::vector<double> commits;
};

void eraseGestures(EraseRound& round, bool undoAfter) {
  for (int g = 0; g < 10; ++g) {
    const double x = 90 + g * 60;
    for (int i = 0; i <= 100; ++i) {
      const int kind = i == 0 ? 1 : i == 100 ? 3 : 5;
      const auto t0 = Clock::now();
      dm().onMouseInput({kind, QPointF(x, 20 + i * 5.6)});
      const double t = us(Clock::now() - t0);
      (kind == 3 ? round.commits : round.events).push_back(t);
    }
    if (undoAfter) dm().undo();
  }
}

void eraseBench(int rounds) {
  dm().setPen(4, 3.0f, 0xFF1C1C);
  dm().setDrawModeByName("pen");
  for (int k = 0; k < 40; ++k)
    for (int i = 0; i < kSamples; ++i)
      dm().onMouseInput({i == 0 ? 1 : i + 1 == kSamples ? 3 : 5, strokePoint(k, i)});
  const int items = page()->inkItems().size();

  DrawSceneSet* full = dm().currentSceneSet();
  DrawSceneSet* empty = dm().sceneSet("XLMAIN");
  std::vector<double> fullMedian, fullP95, emptyMedian, commit;
  dm().setDrawModeByName("eraser");
  for (int r = 0; r < rounds; ++r) {
    EraseRound onFull, onEmpty;
    dm().setCurrentSceneSet(full);
    eraseGestures(onFull, true);
    dm().setCurrentSceneSet(empty);
    eraseGestures(onEmpty, false);
    fullMedian.push_back(median(onFull.events));
    fullP95.push_back(percentile(onFull.events, 0.95));
    emptyMedian.push_back(median(onEmpty.events));
    commit.push_back(median(onFull.commits));
  }
  dm().setCurrentSceneSet(full);
  const double f = median(fullMedian), e = median(emptyMedian);
  std::printf("| eraser %gx%g, page of %d items | %.1f | p95 %.1f | %.2fx the empty page |\n",
              dm().eraserWidth(), dm().eraserHeight(), items,
              f, median(fullP95), f / e);
  std::printf("| eraser event, empty page | %.1f | | 1.00x |\n", e);
  std::printf("| end of a gesture (its undo step) | %.1f | | |\n", median(commit));
}

// Page `index` of the current set: the 100 pieces the gestures cross (one on
// each gesture's path every 56 px), then pieces beside the paths up to `items`.
void fillSizedPage(int index, int items) {
  DrawSceneSet* set = dm().currentSceneSet();
  set->gotoPage(index);
  auto piece = [set](const QRectF& r) {
    QPainterPath path;
    path.addRoundedRect(r, 2, 2);
    auto* item = new QGraphicsPathItem(path);
    item->setBrush(Qt::red);
    item->setPen(Qt::NoPen);
    set->addItem(item, true);
  };
  for (int g = 0; g < 10; ++g)
    for (int k = 0; k < 10; ++k) piece(QRectF(90 + g * 60 - 6, 40 + k * 56, 12, 4));
  for (int i = 100; i < items; ++i) piece(QRectF(700 + (i % 100) * 12, (i / 100) * 10 % 1000, 10, 4));
}

void sizedEraseBench(int rounds) {
  const int sizes[] = {100, 1000, 10000};
  std::vector<double> medians;
  dm().setDrawModeByName("pen");
  for (int s = 0; s < 3; ++s) fillSizedPage(2 + s, sizes[s]);
  dm().currentSceneSet()->gotoPage(1);
  dm().clear("", false);
  dm().setDrawModeByName("eraser");
  std::printf("\nEraser on pages where the gestures cross the same 100 items, µs per event "
              "(median of %d rounds)\n\n| items | mean | p95 | against 100 items |\n|---|---|---|---|\n",
              rounds);
  for (int s = 0; s < 3; ++s) {
    dm().currentSceneSet()->gotoPage(2 + s);
    std::vector<double> mean, p95;
    for (int r = 0; r < rounds; ++r) {
      EraseRound round;
      eraseGestures(round, true);
      double sum = 0;
      for (double t : round.events) sum += t;
      mean.push_back(sum / round.events.size());
      p95.push_back(percentile(round.events, 0.95));
    }
    medians.push_back(median(mean));
    std::printf("| %d | %.1f | %.1f | %.2fx |\n", page()->inkItems().size(), medians.back(), median(p95),
                medians.back() / medians.front());
  }
  dm().currentSceneSet()->gotoPage(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  platform::make_dpi_aware();
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  dm().init();
  std::printf("Pen samples, µs per sample (median of %d rounds of %d strokes x %d samples)\n\n",
              rounds, kStrokes, kSamples);
  std::printf("| brush | engine call alone | engine + outline | overlay (engine, outline, item) |\n");
  std::printf("|---|---|---|---|\n");
  penBench(4, "fountain-pen nib (contours)", rounds);
  penBench(1, "pencil (points with widths)", rounds);
  std::printf("\nEraser, µs per event (median of %d rounds of 10 gestures x 100 events)\n\n", rounds);
  std::printf("| case | median | tail | against |\n|---|---|---|---|\n");
  eraseBench(rounds);
  sizedEraseBench(rounds);
  return 0;
}
