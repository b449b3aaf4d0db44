#include <gtest/gtest.h>

#include "apps/overlayboard/src/board_style.h"

namespace {

TEST(BoardStyle, ScalePenAndEraserFollowTheDensity) {
    struct Case {
        float k, width;
        float scale;
        int strip, margin, toolBarWidth, toolBarHeight;
        float pen;
        int eraser;
    } cases[] = {
        {1.5f, 1280, 1.08f, 28, 12, 213, 60, 1.8f, 45},
        {1.0f, 1024, 0.62f, 16, 7, 122, 34, 1.0f, 25},  // exactly 1024 is the smallest class
        {1.0f, 1023, 0.62f, 16, 7, 122, 34, 1.0f, 25},
        {1.0f, 1500, 1.0f, 26, 12, 198, 56, 1.5f, 40},  // 1500 is the largest class
        {1.0f, 1920, 1.0f, 26, 12, 198, 56, 1.5f, 40},
        {1.0f, 1280, 0.72f, 18, 8, 142, 40, 1.2f, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "k " << c.k << " L " << c.width);
        const float s = overlayStyleScale(c.k, c.width);
        EXPECT_FLOAT_EQ(s, c.scale);
        Res::Normal style(s);
        EXPECT_EQ(style.dragHeight(), c.strip);
        EXPECT_EQ(style.margin(), c.margin);
        EXPECT_EQ(style.toolBarSize(), QSize(c.toolBarWidth, c.toolBarHeight));
        EXPECT_FLOAT_EQ(overlayPenWidth(c.k, c.width), c.pen);
        const int e = overlayEraserSize(c.k, c.width);
        EXPECT_EQ(e, c.eraser);
    }
    EXPECT_EQ(static_cast<int>(overlayEraserSize(1.5f, 1280) * 1.5), 67);
    EXPECT_EQ(static_cast<int>(overlayEraserSize(1.0f, 1024) * 1.5), 37);
}

TEST(BoardStyle, SheetsCarryTheScaledSizes) {
    Res::Normal style(1.08f);
    EXPECT_EQ(style.toolBarSheet(),
              "QToolBar{border:none;background-color:rgba(0,0,0,0.3);max-width:213px;max-height:60px;"
              "min-width:213px;min-height:60px;border-radius:30px;margin:0px;}");
    EXPECT_EQ(style.stateButtonSheet(), "StateButton{max-width:51px;max-height:51px;min-width:51px;min-height:51px}");
    EXPECT_TRUE(style.windowSheet().contains("border-bottom-left-radius:10px"));
    EXPECT_TRUE(style.windowSheet().contains("border-top-width:12px"));
    SlidereraserStyle::Normal slide(1.08f);
    EXPECT_EQ(slide.frameSize(), QSize(194, 60));
    EXPECT_EQ(slide.hintPosition(), QPoint(64, 15));
    EXPECT_EQ(slide.trackSheet(), "QLabel{ border-radius:30px; background-color:rgba(0,0,0,0.3);}");
}

}  // namespace
