// The overlay's ink engine client and the engine set-up of the drawing manager,
// with a scripted engine and with the real one; the drawing window's input
// pass-through.
#include <gtest/gtest.h>

#include <QApplication>

#include "apps/classbar/src/toolbar/draw/beautify_engine.h"
#include "apps/classbar/src/toolbar/draw/draw_manager.h"
#include "apps/classbar/src/toolbar/draw/draw_window.h"
#include "board/canvas/tests/fake_engine.h"
#include "platform/qt/dpi_awareness.h"
#include "platform/x11/input_shape.h"
#include "testsupport/comma_locale.h"

namespace {

StrokeSample sample(float x, float y, int id) {
  StrokeSample s;
  s.x = x;
  s.y = y;
  s.pointId = id;
  s.time = 1700000000123LL;
  return s;
}

}  // namespace

TEST(OverlayEngine, SetUpCreatesOneInstanceAndSetsThePenParameters) {
  FakeEngine fake;
  DrawManager& dm = DrawManager::instance();
  // The manager is the process's own: an earlier test may have left it an instance.
  if (dm.engine().hasInstance()) {
    ASSERT_EQ(dm.engine().destroyInstance(), 0);
  }
  dm.initEngine();
  EXPECT_EQ(fake.paramLog, (std::vector<std::string>{"speed_weight=1.000000", "brush_type=4",
                                                     "stroke_max_width=3.000000",
                                                     "stroke_min_width=0.600000"}));
  fake.paramLog.clear();
  dm.initEngine();  // a second set-up keeps the instance
  EXPECT_EQ(fake.createCalls, 1);
  EXPECT_EQ(fake.paramLog.size(), 4u);

  fake.paramLog.clear();
  dm.setPen(3, 5.0f, 0xFF0000);
  EXPECT_EQ(fake.paramLog, (std::vector<std::string>{"brush_type=3", "stroke_max_width=5.000000",
                                                     "stroke_min_width=1.000000"}));
  dm.setPen(4, 3.0f, 0xFF1C1C);
}

// The toolbar runs under its user's locale: with a decimal comma too, the engine
// gets its widths with a decimal point.
TEST(OverlayEngine, PenParametersHaveADecimalPointUnderACommaLocale) {
  testsupport::CommaLocale comma;
  ASSERT_TRUE(comma.ok()) << comma.error();
  FakeEngine fake;
  DrawManager& dm = DrawManager::instance();
  dm.initEngine();
  EXPECT_EQ(fake.params["speed_weight"], "1.000000");
  dm.setPen(3, 6.5f, 0xFF0000);
  EXPECT_EQ(fake.params["stroke_max_width"], "6.500000");
  EXPECT_EQ(fake.params["stroke_min_width"], "1.300000");
  dm.setPen(4, 3.0f, 0xFF1C1C);
}

TEST(OverlayEngine, SampleColumnsAndOutputRecords) {
  FakeEngine fake;
  BeautifyEngine engine;
  engine.createInstance();
  engine.setParam("brush_type", "4");

  // An envelope of three (x, y, c) triples: c == 0 ends a contour.
  fake.queuedResults = {{1, 2, 0, 3, 4, 1, 5, 6, 0}};
  std::vector<StrokeSample> out;
  ASSERT_EQ(engine.beautifyStroke(sample(10, 20, 7), true, out), 0);
  EXPECT_EQ(fake.sampleColumns(0), (std::vector<std::string>{"10.000000", "20.000000", "7", "0",
                                                             "1700000000123", "0.000000"}));
  ASSERT_EQ(out.size(), 3u);
  EXPECT_TRUE(out[0].last);
  EXPECT_FALSE(out[1].last);
  EXPECT_TRUE(out[2].last);
  EXPECT_FLOAT_EQ(out[2].x, 5);
  EXPECT_FLOAT_EQ(out[2].y, 6);

  // Point quadruples carry the width.
  engine.setParam("brush_type", "3");
  fake.queuedResults = {{8, 9, 2.5f, 1}};
  out.clear();
  ASSERT_EQ(engine.beautifyStroke(sample(8, 9, 0), false, out), 0);
  EXPECT_EQ(fake.sampleColumns(1)[3], "1");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_FLOAT_EQ(out[0].width, 2.5f);

  // A failing x input stops the sample: no further column, nothing out.
  fake.failInputColumn = HWB_DATA_X;
  const std::size_t before = fake.inputs.size();
  out.clear();
  EXPECT_NE(engine.beautifyStroke(sample(1, 1, 1), false, out), 0);
  EXPECT_EQ(fake.inputs.size(), before + 1);
  EXPECT_TRUE(out.empty());
}

// The instance goes back to the engine with the handle it was made with; the
// engine's refusal comes back as its code and leaves the instance in place.
TEST(OverlayEngine, DestroyInstanceGivesTheHandleBack) {
  FakeEngine fake;
  BeautifyEngine engine;
  engine.createInstance();
  fake.destroyResult = HWB_ERR_INVALID_INST;
  EXPECT_EQ(engine.destroyInstance(), HWB_ERR_INVALID_INST);
  EXPECT_TRUE(engine.hasInstance());
  fake.destroyResult = 0;
  EXPECT_EQ(engine.destroyInstance(), 0);
  EXPECT_FALSE(engine.hasInstance());
  const HWBInst made = reinterpret_cast<HWBInst>(0x1234);
  EXPECT_EQ(fake.destroyed, (std::vector<HWBInst>{made, made}));
  engine.createInstance();  // a new one is made
  EXPECT_EQ(fake.createCalls, 2);
  EXPECT_TRUE(engine.hasInstance());
}

TEST(OverlayEngine, RealEngineOutlinesAStroke) {
  BeautifyEngine::initialize("");
  BeautifyEngine engine;
  engine.createInstance();
  ASSERT_TRUE(engine.hasInstance());
  ASSERT_EQ(engine.setParam("brush_type", "4"), 0);
  ASSERT_EQ(engine.setParam("stroke_max_width", "3.000000"), 0);
  std::vector<StrokeSample> out;
  for (int i = 0; i < 12; ++i) {
    StrokeSample s = sample(100.0f + i * 8, 100.0f + i * 3, i);
    s.time += i * 10;
    engine.beautifyStroke(s, i == 11, out);
  }
  ASSERT_FALSE(out.empty());
  bool closed = false;
  for (const StrokeSample& p : out) {
    closed = closed || p.last;
    EXPECT_GT(p.x, 80);
    EXPECT_LT(p.x, 210);
  }
  EXPECT_TRUE(closed);

  // The engine takes the instance back; the next one made works.
  EXPECT_EQ(engine.destroyInstance(), 0);
  EXPECT_NE(engine.setParam("brush_type", "4"), 0);
  engine.createInstance();
  EXPECT_EQ(engine.setParam("brush_type", "4"), 0);
}

TEST(OverlayWindow, InputPassesThroughByItsInputRegionUntilATool) {
  int argc = 1;
  char name[] = "classbar_draw_test";
  char* argv[] = {name};
  platform::make_dpi_aware();
  QApplication app(argc, argv);
  platform::RecordingInputShape shape;
  DrawWindow window;
  const std::uint64_t id = window.winId();
  EXPECT_EQ(shape.state(id), 1);
  EXPECT_TRUE(window.passThrough());
  EXPECT_FALSE(window.windowFlags() & Qt::WindowTransparentForInput);

  window.setPassThrough(false);
  window.setPassThrough(true);
  EXPECT_EQ(shape.calls(), (std::vector<platform::RecordingInputShape::Call>{
                               {id, true}, {id, false}, {id, true}}));
  EXPECT_EQ(window.winId(), id);  // the native window is kept
}
