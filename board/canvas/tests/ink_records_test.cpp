// The ink data records the manager hands to the collector: which records, in
// which order, for which stroke, and their JSON.
#include <gtest/gtest.h>

#include <json/writer.h>

#include "board/canvas/canvas_facade.h"
#include "board/canvas/ink_data_settings.h"
#include "board/canvas/tests/fake_engine.h"
#include "board/canvas/tests/test_support.h"

using namespace VirtualCanvas;

namespace {

class CanvasInkRecords : public ::testing::Test {
 protected:
    void SetUp() override { setInkDataUserId("user-1"); }
    void TearDown() override { setInkDataUserId(""); }

    CanvasManager& mgr() { return facade.manager(); }

    std::string createPage(float x1 = 0, float y1 = 0, float x2 = 800.7f, float y2 = 600) {
        CRectF rect(x1, y1, x2, y2);
        return *mgr().createCanvas(rect);
    }

    void setPen(int brush, float width) {
        mgr().setBrushType(&brush);
        mgr().setPenWidth(width);
    }

    // A stroke of samples at the given times; returns its id (empty when it
    // never started).
    std::string stroke(const std::vector<int64_t>& times, float y = 0) {
        std::string id;
        for (std::size_t i = 0; i < times.size(); ++i) {
            InkPoint p;
            p.x = 10.9f * i;
            p.y = y;
            p.time = times[i];
            CStrokeSpirit* s = nullptr;
            mgr().penPoint(id, p, i + 1 == times.size(), s);
            if (s && id.empty()) {
                id = s->id();
            } else {
                delete s;
            }
        }
        return id;
    }

    // The stored rows as (type, log).
    std::vector<std::pair<int, Json::Value>> rows() {
        mgr().collector().flushQueue();
        Json::Value all(Json::arrayValue);
        mgr().collector().db().query("SELECT * FROM persist_log ORDER BY id", all);
        std::vector<std::pair<int, Json::Value>> out;
        for (const Json::Value& r : all) out.emplace_back(r["type"].asInt(), r["log"]);
        return out;
    }

    static std::vector<int> types(const std::vector<std::pair<int, Json::Value>>& rs) {
        std::vector<int> t;
        for (const auto& r : rs) t.push_back(r.first);
        return t;
    }

    FakeEngine engine;
    CanvasFacade facade{std::make_unique<CanvasManager>(quietCollector())};
};

}  // namespace

TEST_F(CanvasInkRecords, NothingIsWrittenWithoutAUserId) {
    setInkDataUserId("");
    createPage();
    setPen(3, 10);
    stroke({1000, 1016, 1033});
    EXPECT_TRUE(rows().empty());
}

TEST_F(CanvasInkRecords, HeaderAndPagePrecedeTheFirstStrokeOnly) {
    createPage();
    setPen(3, 10);
    stroke({1000, 1016, 1033});
    stroke({2000, 2010});
    auto rs = rows();
    ASSERT_EQ(types(rs), (std::vector<int>{0, 1, 2, 2}));

    const Json::Value& h = rs[0].second;
    EXPECT_EQ(h["user_id"].asString(), "user-1");
    EXPECT_EQ(h["json_version"].asString(), "1.1");
    EXPECT_EQ(h["engine_version"].asString(), "9.9.9");
    EXPECT_EQ(h["screen_resolution"].asString(), "1920*1080");
    EXPECT_NEAR(h["screen_size"].asDouble(), 24.0, 0.1);
    EXPECT_EQ(h["brush_type"].asInt(), 3);
    EXPECT_DOUBLE_EQ(h["stroke_max_width"].asDouble(), 10);
    EXPECT_DOUBLE_EQ(h["stroke_min_width"].asDouble(), 2);
    EXPECT_GT(h["time_stamp"].asInt64(), 1600000000000LL);

    const Json::Value& page = rs[1].second;
    EXPECT_EQ(page["id"].asInt(), 0);
    EXPECT_EQ(page["rect"]["w"].asInt(), 800);  // corners truncated first
    EXPECT_EQ(page["rect"]["h"].asInt(), 600);

    const Json::Value& s = rs[2].second;
    EXPECT_EQ(s["id"].asInt(), 0);
    EXPECT_EQ(s["time_stamp"].asInt64(), 1000);
    EXPECT_EQ(s["type"].asInt(), 1);
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    EXPECT_EQ(Json::writeString(b, s["t"]), "[0,16,33]");
    EXPECT_EQ(Json::writeString(b, s["s"]), "[1,1,0]");
    EXPECT_EQ(Json::writeString(b, s["x"]), "[0,10,21]");
    EXPECT_EQ(Json::writeString(b, s["f"]), "[0.0,0.0,0.0]");
    EXPECT_EQ(rs[3].second["id"].asInt(), 1);
}

TEST_F(CanvasInkRecords, SwitchingPagesWritesThePageBeforeTheNextStroke) {
    const std::string first = createPage();
    createPage(0, 0, 100, 100);
    setPen(3, 10);
    stroke({1, 2});
    mgr().switchCanvas(first);
    stroke({3, 4});
    auto rs = rows();
    ASSERT_EQ(types(rs), (std::vector<int>{0, 1, 2, 1, 2}));
    EXPECT_EQ(rs[1].second["id"].asInt(), 1);
    EXPECT_EQ(rs[3].second["id"].asInt(), 0);
}

TEST_F(CanvasInkRecords, TheRecordIsTheFinishedStrokesOwnAndOnlyForPenStrokes) {
    createPage();
    setPen(3, 10);
    mgr().setEraserSize(10, 10);

    // A stroke whose last sample arrives after an eraser path was stored.
    std::string id;
    InkPoint p;
    p.time = 100;
    CStrokeSpirit* s = nullptr;
    ASSERT_TRUE(mgr().penPoint(id, p, false, s));
    id = s->id();
    std::string eraseId;
    ASSERT_TRUE(mgr().erasePoint(eraseId, p, true, s));
    p.x = 5;
    p.time = 130;
    ASSERT_TRUE(mgr().penPoint(id, p, true, s));
    delete s;

    // A one-sample stroke that never started writes nothing.
    engine.emptyResults = true;
    std::string none;
    p.time = 999;
    EXPECT_FALSE(mgr().penPoint(none, p, true, s));

    auto rs = rows();
    ASSERT_EQ(types(rs), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(rs[2].second["id"].asInt(), 0);
    EXPECT_EQ(rs[2].second["time_stamp"].asInt64(), 100);
    EXPECT_EQ(rs[2].second["t"].size(), 2u);
}

TEST_F(CanvasInkRecords, AStrokeLetGoOfForGoodKeepsItsNumberTaken) {
    std::string first = createPage();
    setPen(3, 10);
    std::string a = stroke({1, 2});
    stroke({3, 4}, 10);
    createPage(0, 0, 100, 100);  // shown instead of the first

    // The first page lets go of its first stroke while it is not shown.
    CanvasMessage release;
    release.type = RemoveSpirit;
    release.p = &a;
    release.q = &first;
    facade.handleMessage(release);
    EXPECT_EQ(mgr().page(first)->spirits().size(), 1u);
    EXPECT_EQ(mgr().page(first)->findSpirit(a), nullptr);
    facade.handleMessage(release);  // no longer there: nothing changes
    EXPECT_EQ(mgr().page(first)->spirits().size(), 1u);

    // Its next stroke comes after both; a clear numbers from 0 again.
    mgr().switchCanvas(first);
    stroke({5, 6}, 20);
    mgr().clearCanvas(first);
    stroke({7, 8}, 30);
    std::vector<int> numbers;
    for (const auto& r : rows()) {
        if (r.first == 2) numbers.push_back(r.second["id"].asInt());
    }
    EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 0}));
}

TEST_F(CanvasInkRecords, UnknownUserInTheHeaderIsReplacedOnceTheIdIsKnown) {
    setInkDataUserId("FFFFFFFF");
    createPage();
    setInkDataUserId("user-2");
    setPen(3, 10);  // a header update with the user fix
    stroke({1, 2});
    auto rs = rows();
    ASSERT_EQ(types(rs), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(rs[0].second["user_id"].asString(), "user-2");
}

TEST_F(CanvasInkRecords, LongTextsAreKeptWhole) {
    const std::string longId(64, 'u');
    setInkDataUserId(longId);
    createPage();
    setPen(3, 10);
    stroke({1, 2});
    auto rs = rows();
    ASSERT_FALSE(rs.empty());
    EXPECT_EQ(rs[0].second["user_id"].asString(), longId);
}
