// The model with the real ink engine: a recorded stroke replayed through the
// facade comes back as shapes, and its ink record is stored.
#include <gtest/gtest.h>

#include <cmath>

#include "board/canvas/ink_data_settings.h"
#include "board/canvas/tests/test_support.h"
#include "board/canvas/tools/replay_svg.h"

namespace {

class CanvasEngineReplay : public ::testing::Test {
 protected:
    static void SetUpTestSuite() { ASSERT_EQ(InkEngine::initialize("log_on=0,log_level=0"), 0); }
    static void TearDownTestSuite() { CanvasFacade::uninitEngine(); }

    void SetUp() override {
        const std::string csv = dir.file("stroke.csv");
        std::string text = "x,y,point_id,status,time,pressure\n";
        for (int i = 0; i < 25; ++i) {
            text += std::to_string(100 + 12 * i) + "," + std::to_string(100 + int(30 * std::sin(i / 4.0))) + "," +
                    std::to_string(i) + "," + (i == 24 ? "0" : "1") + "," + std::to_string(1000 + 8 * i) + ",0\n";
        }
        dir.write("stroke.csv", text);
        std::string error;
        ASSERT_TRUE(readReplaySamples(csv, samples, error)) << error;
        ASSERT_EQ(samples.size(), 25u);
    }

    ScratchDir dir;
    std::vector<ReplaySample> samples;
};

}  // namespace

TEST_F(CanvasEngineReplay, EveryBrushDrawsTheStroke) {
    for (int brush : {1, 2, 3, 4}) {
        SCOPED_TRACE(brush);
        CanvasFacade facade(std::make_unique<CanvasManager>(quietCollector()));
        ReplayPicture picture;
        std::string error;
        ASSERT_TRUE(replaySamples(facade, samples, brush, 8, 800, 600, picture, error)) << error;
        EXPECT_GT(picture.shapeCount(), 3u);
        EXPECT_NE(picture.svg().find("<polygon"), std::string::npos);
        const auto spirits = facade.manager().currentPage()->spirits();
        ASSERT_EQ(spirits.size(), 1u);
        const auto* stroke = static_cast<const VirtualCanvas::CStrokeSpirit*>(spirits[0]);
        // A sample the engine answers with nothing adds no input point.
        EXPECT_GE(stroke->inputPoints().size(), 20u);
        EXPECT_TRUE(stroke->inputPoints().back().end);
    }
}

TEST_F(CanvasEngineReplay, FinishedStrokeIsStoredForTheUser) {
    setInkDataUserId("user-1");
    CanvasFacade facade(std::make_unique<CanvasManager>(quietCollector()));
    ReplayPicture picture;
    std::string error;
    ASSERT_TRUE(replaySamples(facade, samples, 3, 8, 800, 600, picture, error)) << error;
    setInkDataUserId("");
    Collector& c = facade.manager().collector();
    c.flushQueue();
    Json::Value rows(Json::arrayValue);
    c.db().query("SELECT * FROM persist_log ORDER BY id", rows);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FALSE(rows[0]["log"]["engine_version"].asString().empty());
    const Json::Value& t = rows[2]["log"]["t"];
    ASSERT_GE(t.size(), 20u);
    EXPECT_EQ(rows[2]["log"]["time_stamp"].asInt64(), 1000);
    EXPECT_EQ(t[t.size() - 1].asInt(), 192);
    EXPECT_EQ(rows[2]["log"]["s"][t.size() - 1].asInt(), 0);
}

TEST(CanvasReplayFile, RejectsLinesThatAreNotSamples) {
    ScratchDir dir;
    dir.write("bad.csv", "x,y\n1,2,0,1,5,0\nabc\n");
    std::vector<ReplaySample> out;
    std::string error;
    EXPECT_FALSE(readReplaySamples(dir.file("bad.csv"), out, error));
    EXPECT_NE(error.find("line 3"), std::string::npos);
    EXPECT_FALSE(readReplaySamples(dir.file("missing.csv"), out, error));
}
