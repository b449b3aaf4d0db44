// The touch gesture recogniser on hand-made inputs: which handler runs when,
// with which steps, and that degenerate finger positions never yield an
// infinite or NaN scale.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "board/scene/gesture.h"

using namespace gesture;

namespace {

struct Call {
    char kind;  // 't' touch, 'p' pinch, 'n' pan
    double scale, dx, dy, cx, cy;
    int state;
};

class Recording : public ::testing::Test {
 protected:
    void SetUp() override {
        r.setThreshold(50);
        r.setTouchHandler([this](QTouchEvent*) { calls.push_back({'t', 0, 0, 0, 0, 0, 0}); });
        r.setPinchHandler([this](double s, double, double dx, double dy, double cx, double cy, const Input& in) {
            calls.push_back({'p', s, dx, dy, cx, cy, in.state});
        });
        r.setPanHandler([this](double, double dx, double dy, const Input& in) {
            calls.push_back({'n', 0, dx, dy, 0, 0, in.state});
        });
    }

    // One input: points as (x, y), all moving unless `released`.
    Input input(uint32_t t, std::vector<std::pair<double, double>> pts, int state, bool reset = false,
                bool released = false) {
        Input in;
        in.timestamp = t;
        in.state = state;
        in.reset = reset;
        in.multiTouch = pts.size() > 1;
        in.event = reinterpret_cast<QTouchEvent*>(&dummy);
        int id = 0;
        for (auto& p : pts) in.touches.emplace_back(id++, p.first, p.second, t, released ? PointReleased : PointMoved);
        return in;
    }

    Input feed(Input in) {
        r.feed(in);
        return in;
    }

    Recognizer r;
    std::vector<Call> calls;
    int dummy = 0;
};

}  // namespace

TEST_F(Recording, OneFingerIsDispatchedAtOnceFromTheFirstInput) {
    feed(input(1000, {{10, 10}}, Begin, true));
    feed(input(1005, {{12, 10}}, Moving));
    feed(input(1010, {{12, 10}}, Finished, false, true));
    ASSERT_EQ(calls.size(), 3u);
    for (const Call& c : calls) EXPECT_EQ(c.kind, 't');
    EXPECT_EQ(r.kind(), Draw);
}

TEST_F(Recording, TwoFingersPinchOnlyFrom75Ms) {
    feed(input(1000, {{0, 0}, {100, 0}}, Begin, true));
    EXPECT_EQ(r.kind(), Pinch);
    feed(input(1060, {{0, 0}, {120, 0}}, Moving));  // past the threshold, before 75 ms
    EXPECT_TRUE(calls.empty());
    feed(input(1080, {{0, 0}, {123.456, 0}}, Moving));
    ASSERT_EQ(calls.size(), 1u);
    // The held-back input was not kept as reference: the step is measured
    // against the first input (ratio 1.0), cut to three decimals.
    EXPECT_DOUBLE_EQ(calls[0].scale, 1.234);
    EXPECT_EQ(calls[0].kind, 'p');
    EXPECT_DOUBLE_EQ(calls[0].dx, 61.728 - 50);
    EXPECT_DOUBLE_EQ(calls[0].cx, 61.728);
    EXPECT_NE(calls[0].state, Finished);

    feed(input(1100, {{0, 0}, {123.456, 0}}, Finished, false, true));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].scale, 1.0);
    EXPECT_EQ(calls[1].dx, 0);
    EXPECT_EQ(calls[1].dy, 0);
    EXPECT_DOUBLE_EQ(calls[1].cx, 61.728) << "all released: the last centroid";
    EXPECT_EQ(calls[1].state, Finished);
}

TEST_F(Recording, ThreeFingersPanAndStayAPanWithTwo) {
    feed(input(1000, {{0, 0}, {30, 0}, {60, 0}}, Begin, true));
    feed(input(1080, {{10, 5}, {40, 5}, {70, 5}}, Moving));
    feed(input(1120, {{20, 5}, {50, 5}}, Moving));
    feed(input(1150, {{20, 5}, {50, 5}}, Cancelled));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, 'n');
    EXPECT_DOUBLE_EQ(calls[0].dx, 10);
    EXPECT_DOUBLE_EQ(calls[0].dy, 5);
    EXPECT_EQ(calls[1].kind, 'n') << "the kind is fixed at the start";
    EXPECT_EQ(calls[2].kind, 'n');
    EXPECT_EQ(calls[2].state, Finished);
    EXPECT_EQ(calls[2].dx, 0);
}

TEST_F(Recording, FingersOnOneSpotNeverGiveAnInfiniteScale) {
    // Both fingers land on the same point, then part, meet again and part.
    feed(input(1000, {{50, 50}, {50, 50}}, Begin, true));
    feed(input(1080, {{50, 50}, {50, 50}}, Moving));
    feed(input(1100, {{40, 50}, {60, 50}}, Moving));
    feed(input(1120, {{30, 50}, {70, 50}}, Moving));
    feed(input(1140, {{50, 50}, {50, 50}}, Moving));
    feed(input(1160, {{40, 50}, {60, 50}}, Moving));
    feed(input(1180, {{30, 50}, {70, 50}}, Moving));
    for (const Call& c : calls) {
        EXPECT_TRUE(std::isfinite(c.scale)) << c.scale;
        EXPECT_GT(c.scale, 0.0);
    }
    ASSERT_FALSE(calls.empty());
    EXPECT_DOUBLE_EQ(calls.back().scale, 2.0) << "40 apart after 20 apart";
    EXPECT_TRUE(std::isfinite(r.pinchScale()));
}

TEST_F(Recording, CentroidOfReleasedPointsIsThePreviousOne) {
    feed(input(1000, {{10, 10}}, Begin, true));
    feed(input(1010, {{30, 10}}, Moving));
    Input up = feed(input(1020, {{90, 90}}, Finished, false, true));
    EXPECT_EQ(up.centroid.x, 30);
    EXPECT_EQ(up.centroid.y, 10);
    EXPECT_EQ(up.centroid.id, -1);
}
