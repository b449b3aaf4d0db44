// The command dispatcher: operands, unknown types, results and who owns the
// spirits that come back. Run under the address sanitizer to catch a stored
// spirit being freed or a handed-out one leaking.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "board/canvas/canvas_facade.h"
#include "board/canvas/ink_data_settings.h"
#include "board/canvas/tests/fake_engine.h"
#include "board/canvas/tests/test_support.h"
#include "testsupport/comma_locale.h"

using namespace VirtualCanvas;

namespace {

CanvasMessage msg(int type, void* p = nullptr, void* q = nullptr, void* extra = nullptr) {
    CanvasMessage m;
    m.type = type;
    m.p = p;
    m.q = q;
    m.extra = extra;
    return m;
}

class CanvasFacadeTest : public ::testing::Test {
 protected:
    void SetUp() override { setInkDataUserId(""); }

    std::string createPage() {
        CRectF rect(0, 0, 800, 600);
        auto* id = static_cast<std::string*>(facade.handleMessage(msg(CreateCanvas, &rect)));
        return id ? *id : std::string();
    }

    void setPen(int brush, float width) {
        facade.handleMessage(msg(SetPen, &brush, &width));
    }

    CStrokeSpirit* pen(float x, float y, bool last, std::string& id) {
        InkPoint p;
        p.x = x;
        p.y = y;
        return static_cast<CStrokeSpirit*>(facade.handleMessage(msg(PenPoint, &p, &last, &id)));
    }

    CStrokeSpirit* erase(float x, float y, bool last, std::string& id) {
        InkPoint p;
        p.x = x;
        p.y = y;
        return static_cast<CStrokeSpirit*>(facade.handleMessage(msg(ErasePoint, &p, &last, &id)));
    }

    CCanvas& page() { return *facade.manager().currentPage(); }

    FakeEngine engine;
    CanvasFacade facade{std::make_unique<CanvasManager>(quietCollector())};
};

}  // namespace

TEST_F(CanvasFacadeTest, CommandsWithMissingOperandsDoNothing) {
    const std::string pageId = createPage();
    setPen(3, 10);
    std::string strokeId;
    pen(1, 1, false, strokeId);  // stored by the page
    strokeId.clear();
    const auto paramsBefore = engine.paramLog;
    const auto inputsBefore = engine.inputs.size();

    int i = 1;
    float f[2] = {1, 1};
    InkPoint p;
    bool last = false;
    std::string s = pageId;
    CRectF rect;
    CTranslateMatrix t(1, 1);
    CScaleMatrix sc(2, 2);
    CRotateMatrix r(1);
    const CanvasMessage incomplete[] = {
        msg(SetMode),           msg(SetPen, &i),         msg(SetPen, nullptr, &f[0]), msg(SetBrushType),
        msg(SetPenWidth),       msg(SetPageValues),      msg(SetEraserSize),          msg(PenPoint, &p, &last),
        msg(PenPoint, &p, nullptr, &s), msg(PenPoint, nullptr, &last, &s), msg(ErasePoint, &p, &last),
        msg(PanCanvas),         msg(ZoomCanvas, &sc),    msg(ZoomCanvas, nullptr, f), msg(MoveObject, &s),
        msg(ScaleObject, &s, &sc), msg(RotateObject, &s, &r), msg(ClearCanvas),       msg(CreateCanvas),
        msg(SelectCanvas, &s),  msg(SelectCanvas, nullptr, &rect), msg(SwitchCanvas), msg(RemoveSpirit),
        msg(SetEraserShape, f), msg(SetEraserShape, nullptr, &f[0])};
    for (const CanvasMessage& m : incomplete) EXPECT_EQ(facade.handleMessage(m), nullptr) << "type " << m.type;

    EXPECT_EQ(facade.manager().pageCount(), 1);
    EXPECT_EQ(page().spirits().size(), 1u);
    EXPECT_EQ(page().history().size(), 1u);
    EXPECT_EQ(engine.paramLog, paramsBefore);
    EXPECT_EQ(engine.inputs.size(), inputsBefore);
    (void)t;
}

TEST_F(CanvasFacadeTest, TypesWithoutACommandAnswerNull) {
    createPage();
    setPen(3, 10);
    std::string id;
    pen(1, 1, false, id);
    int i = 1;
    for (int type : {5, 11, 23, -1, 24, 1000}) {
        EXPECT_EQ(facade.handleMessage(msg(type, &i, &i, &i)), nullptr) << type;
    }
    EXPECT_EQ(facade.handleMessage(CanvasMessage()), nullptr);
    EXPECT_EQ(page().spirits().size(), 1u);
    EXPECT_EQ(facade.manager().pageCount(), 1);
}

TEST_F(CanvasFacadeTest, ObjectCommandsLogButChangeNothing) {
    createPage();
    setPen(3, 10);
    std::string id;
    pen(1, 1, false, id);
    float centre[2] = {5, 5};
    CTranslateMatrix t(1, 2);
    CScaleMatrix s(2, 2);
    CRotateMatrix r(45);
    EXPECT_EQ(facade.handleMessage(msg(MoveObject, &id, &t)), nullptr);
    EXPECT_EQ(facade.handleMessage(msg(ScaleObject, &id, &s, centre)), nullptr);
    EXPECT_EQ(facade.handleMessage(msg(RotateObject, &id, &r, centre)), nullptr);
    EXPECT_TRUE(page().spirits()[0]->transforms().empty());
    EXPECT_EQ(page().history().size(), 1u);
}

TEST_F(CanvasFacadeTest, PenSpiritsBelongToThePageOrToTheCallerByTheirId) {
    createPage();
    setPen(3, 10);
    std::string id;
    CStrokeSpirit* started = pen(0, 0, false, id);
    ASSERT_TRUE(started);
    EXPECT_TRUE(page().owns(started));
    id = started->id();
    for (float x : {10.f, 20.f}) {
        CStrokeSpirit* seg = pen(x, 0, x == 20.f, id);
        ASSERT_TRUE(seg);
        ASSERT_EQ(seg->id(), id);  // equal ids: ours to delete
        EXPECT_FALSE(page().owns(seg));
        delete seg;
    }
    // The stored stroke is still intact after the caller freed its segments.
    EXPECT_EQ(static_cast<CStrokeSpirit*>(page().spirits()[0])->inputPoints().size(), 3u);
}

TEST_F(CanvasFacadeTest, EraserSpiritsFollowTheSameIdRule) {
    createPage();
    setPen(3, 10);
    std::string penId;
    pen(0, 0, true, penId);
    float size[2] = {10, 10};
    facade.handleMessage(msg(SetEraserSize, size));

    std::string id;
    CStrokeSpirit* path = erase(0, 0, false, id);
    ASSERT_TRUE(path);
    EXPECT_TRUE(page().owns(path));
    id = path->id();
    CStrokeSpirit* seg = erase(30, 0, true, id);
    ASSERT_TRUE(seg);
    EXPECT_EQ(seg->id(), id);
    EXPECT_EQ(seg->graphs().kinds(), (std::vector<int>{Rect, Curve, Rect}));
    delete seg;
    ASSERT_EQ(page().spirits().size(), 2u);
    EXPECT_EQ(page().spirits()[1], path);  // the stored path survives
    EXPECT_EQ(path->graphs().kinds(), (std::vector<int>{Rect}));

    // Removing the stored path frees it; the sanitizer reports a leak otherwise.
    facade.handleMessage(msg(RemoveSpirit, &id));
    EXPECT_EQ(page().spirits().size(), 1u);
}

TEST_F(CanvasFacadeTest, PointsWithoutAPageFail) {
    std::string id;
    EXPECT_EQ(pen(1, 1, false, id), nullptr);
    EXPECT_EQ(erase(1, 1, false, id), nullptr);
    EXPECT_EQ(facade.handleMessage(msg(Undo)), nullptr);
}

TEST_F(CanvasFacadeTest, CreateCanvasWithoutAnEngineGivesNoPageAndTriesAgain) {
    engine.createResult = HWB_ERR_NOT_INIT;
    CRectF rect(0, 0, 100, 100);
    EXPECT_EQ(facade.handleMessage(msg(CreateCanvas, &rect)), nullptr);
    EXPECT_EQ(facade.lastError(), HWB_ERR_NOT_INIT);
    EXPECT_EQ(facade.manager().pageCount(), 0);
    engine.createResult = 0;
    auto* id = static_cast<std::string*>(facade.handleMessage(msg(CreateCanvas, &rect)));
    ASSERT_TRUE(id);
    EXPECT_EQ(*id, page().id());
    EXPECT_EQ(engine.createCalls, 2);
    EXPECT_EQ(engine.params["speed_weight"], "1.000000");
    EXPECT_EQ(engine.params["brush_first_point"], "0");

    // The instance is prepared once for all pages.
    facade.handleMessage(msg(CreateCanvas, &rect));
    EXPECT_EQ(engine.createCalls, 2);
}

TEST_F(CanvasFacadeTest, PagesInheritPenSettingsAndSwitchBetweenPages) {
    float width = 10;
    facade.handleMessage(msg(SetPenWidth, &width));  // no page yet: not remembered
    std::string first = createPage();
    EXPECT_EQ(page().penWidth(), 0);

    setPen(3, 10);  // brush type first, so the minimum is derived for the brush
    EXPECT_FLOAT_EQ(page().minWidth(), 2);
    int brush = 4;
    facade.handleMessage(msg(SetBrushType, &brush));
    EXPECT_FLOAT_EQ(page().minWidth(), 2);  // derived only when the width is set

    std::string second = createPage();
    EXPECT_EQ(facade.manager().currentIndex(), 1);
    EXPECT_EQ(page().brushType(), 4);
    EXPECT_FLOAT_EQ(page().penWidth(), 10);

    facade.handleMessage(msg(SwitchCanvas, &first));
    EXPECT_EQ(facade.manager().currentIndex(), 0);
    EXPECT_EQ(page().brushType(), 4);
    EXPECT_FLOAT_EQ(page().minWidth(), 1);

    CRectF rect(0, 0, 50, 50);
    facade.handleMessage(msg(SelectCanvas, &second, &rect));
    EXPECT_EQ(facade.manager().currentIndex(), 1);
    EXPECT_EQ(page().rect().x2, 50);

    std::string unknown = "nope";
    facade.handleMessage(msg(SwitchCanvas, &unknown));
    EXPECT_EQ(facade.manager().currentIndex(), 1);
}

// The board runs under its user's locale: with a decimal comma too, the engine gets
// its speed weight and widths with a decimal point.
TEST_F(CanvasFacadeTest, EngineParametersHaveADecimalPointUnderACommaLocale) {
    testsupport::CommaLocale comma;
    ASSERT_TRUE(comma.ok()) << comma.error();
    createPage();
    setPen(3, 6.5f);
    EXPECT_EQ(engine.params["speed_weight"], "1.000000");
    EXPECT_EQ(engine.params["stroke_max_width"], "6.500000");
    EXPECT_EQ(engine.params["stroke_min_width"], "1.300000");
}

TEST_F(CanvasFacadeTest, ClearUndoRedoReachTheCurrentPage) {
    std::string pageId = createPage();
    setPen(3, 10);
    std::string id;
    pen(0, 0, true, id);
    facade.handleMessage(msg(Undo));
    EXPECT_FALSE(page().spirits()[0]->isVisible());
    facade.handleMessage(msg(Redo));
    EXPECT_TRUE(page().spirits()[0]->isVisible());
    facade.handleMessage(msg(ClearCanvas, &pageId));
    EXPECT_TRUE(page().spirits().empty());
}

TEST(CanvasFacadeInstance, IsOneObjectForEveryCaller) {
    // Without a configuration beside the program the process-wide facade's
    // store is "persist.db" in the current folder: keep it in a scratch one.
    ScratchDir dir;
    const std::string before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    CanvasFacade* a = CanvasFacade::instance();
    EXPECT_EQ(a, CanvasFacade::instance());
    a->manager().collector().stop();
    std::filesystem::current_path(before);
}
