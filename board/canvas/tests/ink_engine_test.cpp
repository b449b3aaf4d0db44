// The engine client: the six column inputs of a sample and the reading of the
// engine's output.
#include <gtest/gtest.h>

#include <cfloat>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <limits>

#include "board/canvas/ink_engine.h"
#include "board/canvas/tests/fake_engine.h"

namespace {

InkPoint sample(float x, float y, float w, int64_t time, int id) {
    InkPoint p;
    p.x = x;
    p.y = y;
    p.w = w;
    p.time = time;
    p.id = id;
    return p;
}

class CanvasEngineClient : public ::testing::Test {
 protected:
    void SetUp() override { ASSERT_EQ(client.createInstance(), 0); }
    FakeEngine engine;
    InkEngine client;
};

}  // namespace

TEST_F(CanvasEngineClient, SampleIsSixColumnsInOrderWithTheStatusOfItsPlace) {
    struct Case {
        float w;
        bool last;
        const char* status;
    };
    const Case cases[] = {{0, false, "1"}, {0, true, "0"}, {2.0f, true, "2"}, {2.0f, false, "2"}, {1.5f, true, "0"}};
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        ASSERT_EQ(client.feedPoint(sample(12.5f, -3, cases[i].w, 9876543210LL, 4), cases[i].last), 0);
        EXPECT_EQ(engine.sampleColumns(i),
                  (std::vector<std::string>{"12.500000", "-3.000000", "4", cases[i].status, "9876543210",
                                            "0.000000"}))
            << "case " << i;
    }
    for (std::size_t i = 0; i < engine.inputs.size(); ++i) EXPECT_EQ(engine.inputs[i].first, int(i % 6));
}

TEST_F(CanvasEngineClient, NumbersAreWrittenAsPrintfWritesThem) {
    const float places[] = {0.1f, 1234.5678f, -0.0000004f, -0.0f, 1919.9999995f, 16777217.0f, FLT_MAX, -FLT_MAX,
                            std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    const int64_t times[] = {0, -1, INT64_MAX, INT64_MIN};
    std::size_t n = 0;
    for (float x : places) {
        for (int64_t time : times) {
            const int id = time < 0 ? INT_MIN : INT_MAX;
            ASSERT_EQ(client.feedPoint(sample(x, -x, 0, time, id), false), 0);
            char want[4][400];
            std::snprintf(want[0], sizeof want[0], "%f", x);
            std::snprintf(want[1], sizeof want[1], "%f", -x);
            std::snprintf(want[2], sizeof want[2], "%d", id);
            std::snprintf(want[3], sizeof want[3], "%" PRId64, time);
            EXPECT_EQ(engine.sampleColumns(n++),
                      (std::vector<std::string>{want[0], want[1], want[2], "1", want[3], "0.000000"}))
                << x << " " << time;
        }
    }
}

TEST_F(CanvasEngineClient, FirstFailingColumnStopsTheSample) {
    engine.failInputColumn = HWB_DATA_POINT_ID;
    EXPECT_EQ(client.feedPoint(sample(1, 2, 0, 0, 1), false), HWB_ERR_ARGUMENT);
    EXPECT_EQ(engine.inputs.size(), 3u);
    std::vector<InkPoint> out;
    EXPECT_EQ(client.processPoint(sample(1, 2, 0, 0, 1), false, out), HWB_ERR_ARGUMENT);
    EXPECT_TRUE(out.empty());
}

TEST_F(CanvasEngineClient, PointArrayIsReadInWholeQuadruples) {
    engine.params["brush_type"] = "3";
    std::vector<InkPoint> out;
    engine.queuedResults = {{1, 2, 3, 1, 4, 5, 6, 0}};
    ASSERT_EQ(client.processPoint(sample(0, 0, 0, 0, 1), false, out), 0);
    EXPECT_EQ(engine.lastResultType, HWB_RESULT_POINT_ARRAY);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].x, 4);
    EXPECT_EQ(out[1].y, 5);
    EXPECT_EQ(out[1].w, 6);
    EXPECT_FALSE(out[1].end);

    out.clear();
    engine.queuedResults = {{1, 2, 3, 1, 4, 5, 6}};  // a partial group is ignored
    client.processPoint(sample(0, 0, 0, 0, 1), false, out);
    EXPECT_EQ(out.size(), 1u);

    out.clear();
    engine.emptyResults = true;
    EXPECT_EQ(client.processPoint(sample(0, 0, 0, 0, 1), false, out), 0);
    EXPECT_TRUE(out.empty());
}

TEST_F(CanvasEngineClient, EnvelopeTriplesFollowTheEnginesBrushNotThePages) {
    for (const char* brush : {"2", "4"}) {
        engine.params["brush_type"] = brush;
        std::vector<InkPoint> out;
        engine.queuedResults = {{1, 1, 1, 2, 2, 0.5f, 3, 3, 0}};
        ASSERT_EQ(client.processPoint(sample(0, 0, 0, 0, 1), false, out), 0);
        EXPECT_EQ(engine.lastResultType, HWB_RESULT_ENVELOPE_ARRAY);
        ASSERT_EQ(out.size(), 3u);
        EXPECT_FALSE(out[0].end);
        EXPECT_TRUE(out[1].end);  // 0.5 truncates to 0
        EXPECT_TRUE(out[2].end);
        EXPECT_EQ(out[1].w, 0);
    }
    // A brush type the engine never had reads as 0: point array.
    engine.params.erase("brush_type");
    std::vector<InkPoint> out;
    client.processPoint(sample(0, 0, 0, 0, 1), false, out);
    EXPECT_EQ(engine.lastResultType, HWB_RESULT_POINT_ARRAY);
}

TEST_F(CanvasEngineClient, FailuresAreReturnedAndLeaveNoOutput) {
    engine.getResultCode = 1020;
    std::vector<InkPoint> out;
    EXPECT_EQ(client.processPoint(sample(0, 0, 0, 0, 1), false, out), 1020);
    EXPECT_TRUE(out.empty());

    engine.versionResult = HWB_ERR_ARGUMENT;
    EXPECT_EQ(client.getVersion(), "");
    engine.versionResult = 0;
    EXPECT_EQ(client.getVersion(), "9.9.9");

    InkEngine fresh;
    engine.createResult = HWB_ERR_ARGUMENT;
    EXPECT_EQ(fresh.createInstance(), HWB_ERR_ARGUMENT);
    EXPECT_FALSE(fresh.hasInstance());
}

namespace {
std::vector<std::string> g_hookLines;
void recordLine(const char* line) { g_hookLines.push_back(line); }
}  // namespace

TEST_F(CanvasEngineClient, FailureLinesReachOnlyAnInstalledHook) {
    g_hookLines.clear();
    engine.failInputColumn = HWB_DATA_Y;
    InkEngine::setLogHook(nullptr);
    EXPECT_NE(client.feedPoint(sample(1, 2, 0, 3, 0), false), 0);
    EXPECT_TRUE(g_hookLines.empty());

    InkEngine::setLogHook(recordLine);
    EXPECT_NE(client.feedPoint(sample(1, 2, 0, 3, 0), false), 0);
    InkEngine::setLogHook(nullptr);
    EXPECT_EQ(g_hookLines, (std::vector<std::string>{"Input dataType = 1, failed = 1004",
                                                     "Input Ydata = 2.000000, failed: 1004"}));
}

TEST_F(CanvasEngineClient, AFaultInTheEnginesReadCostsThatSampleOnly) {
    g_hookLines.clear();
    InkEngine::setLogHook(recordLine);
    engine.faultingResults = 1;
    std::vector<InkPoint> out;
    EXPECT_EQ(client.processPoint(sample(5, 6, 0, 0, 1), false, out), -1);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(g_hookLines, (std::vector<std::string>{"TryGetResult exception", "Get Result failed:-1"}));

    // The next sample reads as before.
    EXPECT_EQ(client.processPoint(sample(7, 8, 0, 0, 2), false, out), 0);
    InkEngine::setLogHook(nullptr);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].x, 7);
}
