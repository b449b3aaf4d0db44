// The C interface as a caller sees it: result codes in their check order and
// the log texts that go with them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "inkengine/hwb_api.h"
#include "inkengine/tests/test_dir.h"
#include "testsupport/comma_locale.h"

namespace inkengine {
namespace {

class EngineApi : public ::testing::Test {
protected:
    void SetUp() override {
        log_ = dir_.file("ihwb.log");
        params_ = "log_file=" + log_;
        ASSERT_EQ(iHWBInitialize(params_.c_str(), 0), HWB_OK);
    }
    void TearDown() override { iHWBUninitialize(); }

    // Log text written since the last call.
    std::string new_log() {
        std::string all = TestDir::read(log_);
        std::string fresh = all.substr(std::min(seen_, all.size()));
        seen_ = all.size();
        return fresh;
    }
    HWBInst create() {
        HWBInst h = nullptr;
        EXPECT_EQ(iHWBCreateInst(&h, 0), HWB_OK);
        return h;
    }
    void feed(HWBInst h, const char* x, const char* y, const char* id, const char* st,
              const char* t = nullptr, const char* p = nullptr) {
        const std::string n = std::to_string(count_items(x));
        std::string zeros;
        for (size_t i = 0; i < count_items(x); ++i) zeros += i ? ",0" : "0";
        const char* cols[6] = {x, y, id, st, t ? t : zeros.c_str(), p ? p : zeros.c_str()};
        for (int c = 0; c < 6; ++c) ASSERT_EQ(iHWBInput(h, 0, c, cols[c], 1, ""), HWB_OK) << c;
    }
    static size_t count_items(const char* s) {
        size_t n = 1;
        for (; *s; ++s) n += *s == ',';
        return n;
    }
    std::vector<float> floats(HWBInst h, int type, int* code = nullptr) {
        void* data = nullptr;
        int count = 0;
        void* reserved = nullptr;
        int r = iHWBGetResult(h, type, &data, &count, &reserved);
        if (code) *code = r;
        if (r != 0 || !data) return {};
        const float* f = static_cast<const float*>(data);
        return std::vector<float>(f, f + count);
    }

    TestDir dir_;
    std::string log_, params_;
    size_t seen_ = 0;
};

TEST(EngineApiBare, VersionWorksBeforeInitialise) {
    const char* a = nullptr;
    const char* b = nullptr;
    ASSERT_EQ(iHWBGetVersion(&a), HWB_OK);
    ASSERT_EQ(iHWBGetVersion(&b), HWB_OK);
    EXPECT_STREQ(a, "1.0.1009");
    EXPECT_EQ(a, b);
    EXPECT_EQ(iHWBGetVersion(nullptr), HWB_ERR_ARGUMENT);
    EXPECT_EQ(iHWBRegisterResultCallback(nullptr, &a, nullptr, &b), HWB_OK);
}

TEST(EngineApiBare, EverythingAnswersNotInitialised) {
    HWBInst h = reinterpret_cast<HWBInst>(1);
    const char* v = nullptr;
    void* d = nullptr;
    int n = 0;
    EXPECT_EQ(iHWBUninitialize(), HWB_ERR_NOT_INIT);
    EXPECT_EQ(iHWBCreateInst(nullptr, 0), HWB_ERR_NOT_INIT);
    EXPECT_EQ(iHWBCreateInst(&h, 0), HWB_ERR_NOT_INIT);
    EXPECT_EQ(iHWBDestroyInst(nullptr), HWB_ERR_NOT_INIT);
    EXPECT_EQ(iHWBResetInst(h), HWB_ERR_NOT_INIT);
    EXPECT_EQ(iHWBSetParam(h, nullptr, nullptr), HWB_ERR_NOT_INIT);
    EXPECT_EQ(iHWBGetParam(h, "k", &v), HWB_ERR_NOT_INIT);
    EXPECT_EQ(iHWBInput(h, 0, 0, nullptr, 0, nullptr), HWB_ERR_NOT_INIT);
    EXPECT_EQ(iHWBGetResult(h, 0, &d, &n, nullptr), HWB_ERR_NOT_INIT);
}

TEST(EngineApiBare, LoggingOffWritesNoFile) {
    TestDir dir;
    std::string log = dir.file("off.log");
    std::string params = "log_on=0,log_file=" + log;
    ASSERT_EQ(iHWBInitialize(params.c_str(), 0), HWB_OK);
    HWBInst h = nullptr;
    EXPECT_EQ(iHWBResetInst(reinterpret_cast<HWBInst>(12345)), HWB_ERR_INVALID_INST);
    EXPECT_EQ(iHWBCreateInst(&h, 0), HWB_OK);
    ASSERT_EQ(iHWBUninitialize(), HWB_OK);
    EXPECT_TRUE(TestDir::read(log).empty());
}

TEST_F(EngineApi, InitialiseTwiceAndAgainAfterUninitialise) {
    EXPECT_EQ(iHWBInitialize(nullptr, 0), HWB_ERR_ALREADY_INIT);
    HWBInst h = create();
    ASSERT_EQ(iHWBUninitialize(), HWB_OK);
    std::string log = new_log();  // the logger is closed: everything is on disk
    EXPECT_NE(log.find("iHWBInitialize | engine already initialized"), std::string::npos);
    EXPECT_NE(log.find("res_mgr.alloc_inst | new sve_inst"), std::string::npos);
    ASSERT_EQ(iHWBInitialize(params_.c_str(), 0), HWB_OK);
    // Instances do not survive an uninitialise.
    EXPECT_EQ(iHWBResetInst(h), HWB_ERR_INVALID_INST);
}

TEST_F(EngineApi, NullArgumentsInArgumentOrder) {
    HWBInst h = create();
    HWBInst gone = create();
    ASSERT_EQ(iHWBDestroyInst(gone), HWB_OK);
    const char* v = nullptr;
    void* d = nullptr;
    int n = 0;
    void* r = nullptr;
    // The pointer checks come before the handle check, so a destroyed
    // handle with a null argument still answers 1004.
    std::vector<std::pair<int, const char*>> cases = {
        {iHWBCreateInst(nullptr, 0), "iHWBCreateInst | pInst is null"},
        {iHWBDestroyInst(nullptr), "iHWBDestroyInst | pInst is null"},
        {iHWBResetInst(nullptr), "iHWBResetInst | pInst is null"},
        {iHWBSetParam(nullptr, "k", "v"), "iHWBSetParam | pInst is null"},
        {iHWBSetParam(gone, nullptr, nullptr), "iHWBSetParam | pszKey is null"},
        {iHWBSetParam(h, "k", nullptr), "iHWBSetParam | pszValue is null"},
        {iHWBGetParam(nullptr, "k", &v), "iHWBGetParam | pInst is null"},
        {iHWBGetParam(h, nullptr, &v), "iHWBGetParam | pszKey is null"},
        {iHWBGetParam(gone, "k", nullptr), "iHWBGetParam | pszValue is null"},
        {iHWBInput(nullptr, 0, 0, "1", 1, ""), "iHWBInput | pInst is null"},
        {iHWBInput(gone, 0, 0, nullptr, 1, ""), "iHWBInput | pData is null"},
        {iHWBGetResult(nullptr, 0, &d, &n, &r), "iHWBGetResult | pInst is null"},
        {iHWBGetResult(h, 0, nullptr, &n, &r), "iHWBGetResult | ppData is null"},
        {iHWBGetResult(h, 0, &d, nullptr, &r), "iHWBGetResult | pCount is null"},
        {iHWBGetResult(gone, 0, &d, &n, nullptr), "iHWBGetResult | pReserved is null"},
    };
    std::string log = new_log();
    size_t at = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(c.first, HWB_ERR_ARGUMENT) << c.second;
        size_t pos = log.find(c.second, at);
        EXPECT_NE(pos, std::string::npos) << c.second;
        if (pos != std::string::npos) at = pos;
    }
}

TEST_F(EngineApi, DestroyedHandleIsInvalidEverywhere) {
    HWBInst h = create();
    ASSERT_EQ(iHWBDestroyInst(h), HWB_OK);
    new_log();
    const char* v = nullptr;
    void* d = nullptr;
    int n = 0;
    void* r = nullptr;
    std::vector<std::pair<int, const char*>> cases = {
        {iHWBDestroyInst(h), "iHWBDestroyInst | inst is invalid"},
        {iHWBResetInst(h), "iHWBResetInst | inst is invalid"},
        {iHWBSetParam(h, "brush_type", "1"), "iHWBSetParam | inst is invalid"},
        {iHWBGetParam(h, "brush_type", &v), "iHWBGetParam | inst is invalid"},
        {iHWBInput(h, 0, 0, "1", 1, ""), "iHWBInput | inst is invalid"},
        {iHWBGetResult(h, 0, &d, &n, &r), "iHWBGetResult | inst is invalid"},
    };
    std::string log = new_log();
    for (const auto& c : cases) {
        EXPECT_EQ(c.first, HWB_ERR_INVALID_INST) << c.second;
        EXPECT_NE(log.find(c.second), std::string::npos) << c.second;
    }
}

TEST_F(EngineApi, HandlesAreNeverReused) {
    std::set<HWBInst> seen;
    HWBInst keep = create();
    seen.insert(keep);
    for (int i = 0; i < 200; ++i) {
        HWBInst h = create();
        EXPECT_TRUE(seen.insert(h).second) << "handle handed out twice";
        EXPECT_NE(h, nullptr);
        ASSERT_EQ(iHWBDestroyInst(h), HWB_OK);
        // The destroyed handle reaches nothing, the live one still works.
        EXPECT_EQ(iHWBSetParam(h, "brush_type", "1"), HWB_ERR_INVALID_INST);
    }
    EXPECT_EQ(iHWBSetParam(keep, "brush_type", "1"), HWB_OK);
}

TEST_F(EngineApi, PoolHoldsExactly1024) {
    std::vector<HWBInst> all;
    for (int i = 0; i < 1024; ++i) all.push_back(create());
    HWBInst extra = nullptr;
    EXPECT_EQ(iHWBCreateInst(&extra, 0), HWB_ERR_ARGUMENT);
    EXPECT_EQ(extra, nullptr);
    std::string log = new_log();
    EXPECT_NE(log.find("res_mgr.alloc_inst | inst exceed max_count, max_count=1024"),
              std::string::npos);
    EXPECT_NE(log.find("iHWBCreateInst | create inst is NULL"), std::string::npos);
    ASSERT_EQ(iHWBDestroyInst(all.back()), HWB_OK);
    EXPECT_EQ(iHWBCreateInst(&extra, 0), HWB_OK);
}

TEST_F(EngineApi, RefusedParametersAreNotStored) {
    HWBInst h = create();
    const char* v = nullptr;
    EXPECT_EQ(iHWBGetParam(h, "brush_type", &v), 1017);
    EXPECT_NE(new_log().find("iHWBGetParam | get_param failed, ret=1017"), std::string::npos);
    ASSERT_EQ(iHWBSetParam(h, "brush_type", "1"), HWB_OK);
    ASSERT_EQ(iHWBGetParam(h, "brush_type", &v), HWB_OK);
    EXPECT_STREQ(v, "1");
    struct Case {
        const char* key;
        const char* value;
    } refused[] = {{"speed_weight", "1.5"}, {"brush_first_point", "0"},
                   {"brush_type", "9"},     {"speed_weight", "nan"},
                   {"screen_size", "inf"}};
    for (const Case& c : refused) {
        EXPECT_EQ(iHWBSetParam(h, c.key, c.value), HWB_ERR_ARGUMENT) << c.key;
        std::string log = new_log();
        EXPECT_NE(log.find(std::string("track_besutifier::updata_param | ") + c.key +
                           "  failed , ret = "),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("iHWBSetParam | set_param failed, ret=1004"), std::string::npos);
    }
    EXPECT_EQ(iHWBGetParam(h, "speed_weight", &v), 1017);
    EXPECT_EQ(iHWBGetParam(h, "brush_first_point", &v), 1017);
    ASSERT_EQ(iHWBGetParam(h, "brush_type", &v), HWB_OK);
    EXPECT_STREQ(v, "1");
}

TEST_F(EngineApi, ColumnParsing) {
    HWBInst h = create();
    ASSERT_EQ(iHWBSetParam(h, "brush_type", "1"), HWB_OK);
    ASSERT_EQ(iHWBSetParam(h, "screen_size", "25"), HWB_OK);
    ASSERT_EQ(iHWBSetParam(h, "screen_resolution", "381:508"), HWB_OK);
    // Every point is a first point: the pencil echoes each one.
    struct Case {
        const char* x;
        std::vector<float> xs;
    } cases[] = {{"1,,3", {1, 0, 3}}, {"1,2,", {1, 2, 0}}, {" 7 ", {7}}, {"5", {5}}};
    for (const Case& c : cases) {
        std::string zeros, ones;
        for (size_t i = 0; i < c.xs.size(); ++i) {
            zeros += i ? ",0" : "0";
            ones += i ? ",1" : "1";
        }
        feed(h, c.x, zeros.c_str(), zeros.c_str(), ones.c_str());
        std::vector<float> f = floats(h, HWB_RESULT_POINT_ARRAY);
        ASSERT_EQ(f.size(), 4 * c.xs.size()) << c.x;
        for (size_t i = 0; i < c.xs.size(); ++i) EXPECT_EQ(f[4 * i], c.xs[i]) << c.x;
    }
}

// A caller runs the engine under its user's locale: with a decimal comma too, the
// engine reads the decimals of the widths it is given (a width read as 0 is refused).
TEST_F(EngineApi, WidthsWithDecimalsAreTakenUnderACommaLocale) {
    testsupport::CommaLocale comma;
    ASSERT_TRUE(comma.ok()) << comma.error();
    HWBInst h = create();
    EXPECT_EQ(iHWBSetParam(h, "stroke_max_width", "0.5"), HWB_OK);
    EXPECT_EQ(iHWBSetParam(h, "stroke_min_width", "0.25"), HWB_OK);
    EXPECT_EQ(iHWBSetParam(h, "stroke_max_width", "0,5"), HWB_ERR_ARGUMENT);
}

TEST_F(EngineApi, IncompleteAndMismatchedColumns) {
    HWBInst h = create();
    void* d = reinterpret_cast<void*>(0x1);
    int n = -7;
    void* r = nullptr;
    // Five columns: nothing happens, the outputs stay, the reserved output
    // points at an empty text.
    for (int c = 0; c < 5; ++c) ASSERT_EQ(iHWBInput(h, 0, c, "1,2,3", 3, ""), HWB_OK);
    ASSERT_EQ(iHWBGetResult(h, 0, &d, &n, &r), HWB_OK);
    EXPECT_EQ(d, reinterpret_cast<void*>(0x1));
    EXPECT_EQ(n, -7);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(static_cast<const char*>(r), "");
    // The sixth column one value short: 1004, and all columns are dropped.
    ASSERT_EQ(iHWBInput(h, 0, 5, "1,2", 2, ""), HWB_OK);
    EXPECT_EQ(iHWBGetResult(h, 0, &d, &n, &r), HWB_ERR_ARGUMENT);
    EXPECT_NE(new_log().find("iHWBGetResult | get result failed, 1004"), std::string::npos);
    ASSERT_EQ(iHWBInput(h, 0, 5, "1,2,3", 3, ""), HWB_OK);
    EXPECT_EQ(iHWBGetResult(h, 0, &d, &n, &r), HWB_OK);
    EXPECT_EQ(n, -7);
    // An empty text empties its column but counts as given.
    for (int c = 0; c < 6; ++c) ASSERT_EQ(iHWBInput(h, 0, c, c == 2 ? "" : "4", 1, ""), HWB_OK);
    EXPECT_EQ(iHWBGetResult(h, 0, &d, &n, &r), HWB_ERR_ARGUMENT);
    // Unknown data types change nothing.
    for (int type : {6, -1}) {
        EXPECT_EQ(iHWBInput(h, 0, type, "1", 1, ""), HWB_ERR_ARGUMENT);
        EXPECT_NE(new_log().find("iHWBInput | input failed, ret=1004"), std::string::npos);
    }
}

TEST_F(EngineApi, StrokeThroughTheInterfaceAndResetKeepsTheStroke) {
    HWBInst h = create();
    ASSERT_EQ(iHWBSetParam(h, "brush_type", "1"), HWB_OK);
    feed(h, "0", "0", "0", "1");
    EXPECT_EQ(floats(h, HWB_RESULT_POINT_ARRAY).size(), 4u);
    feed(h, "100", "0", "1", "1");
    EXPECT_TRUE(floats(h, HWB_RESULT_POINT_ARRAY).empty());
    // A reset between points drops only columns and results.
    ASSERT_EQ(iHWBInput(h, 0, 0, "999", 1, ""), HWB_OK);
    ASSERT_EQ(iHWBResetInst(h), HWB_OK);
    feed(h, "200", "0", "2", "0");
    std::vector<float> f = floats(h, HWB_RESULT_POINT_ARRAY);
    ASSERT_GE(f.size(), 8u);
    EXPECT_EQ(f[f.size() - 1], 0.0f);  // the stroke's last point
    // A result type outside 0..4 with output present: 1020.
    feed(h, "0", "0", "0", "1");
    int code = 0;
    floats(h, 7, &code);
    EXPECT_EQ(code, HWB_ERR_RESULT_TYPE);
    EXPECT_NE(new_log().find("eng_inst.picture_process | enhance fail, ret=1020"),
              std::string::npos);
}

}  // namespace
}  // namespace inkengine
