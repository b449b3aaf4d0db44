// Debug dumps written by the record modes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "inkengine/tests/beaut_helpers.h"
#include "inkengine/tests/test_dir.h"
#include "testsupport/comma_locale.h"

namespace inkengine {
namespace {

class PointDump : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(::getcwd(old_, sizeof old_), nullptr);
        ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(::chdir(old_), 0); }
    static size_t lines(const std::string& name) {
        std::string t = TestDir::read(name);
        return static_cast<size_t>(std::count(t.begin(), t.end(), '\n'));
    }
    TestDir dir_;
    char old_[4096];
};

TEST_F(PointDump, ModeOneWritesEachCallOfBrushNotPencil) {
    track_besutifier b;
    ASSERT_EQ(b.updata_param("record_input", "1"), 0);
    run(b, {pt(3, 5, 0, 1, 42, 0.5f), pt(30, 5, 1, 1, 50)});
    EXPECT_EQ(lines("ihwb_problem.json"), 2u);
    std::string text = TestDir::read("ihwb_problem.json");
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              "{\"x\":2.11987, \"y\":4.23974, \"point_id\":0, \"status\":1,\"time\":42, "
              "\"pressure\":0.5}, \n");
    b.updata_param("brush_type", "1");
    run(b, {pt(3, 5, 0, 1)});
    EXPECT_EQ(lines("ihwb_problem.json"), 2u);
}

// A dump is read by tools: the same text under the caller's comma-decimal locale.
TEST_F(PointDump, DecimalsHaveAPointUnderACommaLocale) {
    testsupport::CommaLocale comma;
    ASSERT_TRUE(comma.ok()) << comma.error();
    track_besutifier b;
    ASSERT_EQ(b.updata_param("record_input", "1"), 0);
    run(b, {pt(3, 5, 0, 1, 42, 0.5f), pt(30, 5, 1, 1, 50)});
    const std::string text = TestDir::read("ihwb_problem.json");
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              "{\"x\":2.11987, \"y\":4.23974, \"point_id\":0, \"status\":1,\"time\":42, "
              "\"pressure\":0.5}, \n");
}

TEST_F(PointDump, ModeTwoWritesTheWholeStrokeAtItsEnd) {
    track_besutifier b;
    ASSERT_EQ(b.updata_param("record_input", "2"), 0);
    // Five points (one of them dropped as too close) and the end point.
    run(b, {pt(0, 0, 0, 1), pt(20, 0, 1, 1), pt(21, 0, 2, 1), pt(40, 0, 3, 1), pt(60, 0, 4, 1)});
    EXPECT_EQ(lines("ihwb_track.json"), 0u);
    run(b, {pt(80, 0, 5, 0)});
    EXPECT_EQ(lines("ihwb_track.json"), 6u);
}

}  // namespace
}  // namespace inkengine
