#include <gtest/gtest.h>

#include "apps/boardshell/screen_metrics.h"
#include "apps/boardshell/style_values.h"
#include "platform/qt/display_info.h"

namespace {

struct ScreenCase {
    int widthPx;
    double dpi;
    float logicalWidth;
    float scale;
    DensityClass density;
};

TEST(ScreenMetrics, MeasuresLogicalWidthScaleAndDensity) {
    const ScreenCase cases[] = {
        {1920, 96, 1920, 1.0f, DensityClass::Normal},  {1920, 144, 1280, 1.5f, DensityClass::Middle},
        {1920, 192, 960, 2.0f, DensityClass::Lower},   {3840, 144, 2560, 1.5f, DensityClass::Normal},
        {1366, 96, 1366, 1.0f, DensityClass::Middle},  {1024, 96, 1024, 1.0f, DensityClass::Lower},
        {1500, 96, 1500, 1.0f, DensityClass::Normal},
    };
    for (const ScreenCase& c : cases) {
        platform::FakeDisplayInfo fake(QRect(0, 0, c.widthPx, 1080), c.dpi);
        platform::DisplayInfo::install(&fake);
        ScreenMetrics metrics;
        EXPECT_FLOAT_EQ(metrics.logicalWidth(), c.logicalWidth) << c.widthPx << "@" << c.dpi;
        EXPECT_FLOAT_EQ(metrics.scale(), c.scale) << c.widthPx << "@" << c.dpi;
        EXPECT_EQ(densityClass(metrics.logicalWidth()), c.density) << c.widthPx << "@" << c.dpi;
        platform::DisplayInfo::install(nullptr);
    }
}

TEST(ScreenMetrics, DensityBoundaries) {
    EXPECT_EQ(densityClass(1024.0f), DensityClass::Lower);
    EXPECT_EQ(densityClass(1024.5f), DensityClass::Middle);
    EXPECT_EQ(densityClass(1499.9f), DensityClass::Middle);
    EXPECT_EQ(densityClass(1500.0f), DensityClass::Normal);
    EXPECT_EQ(densityClass(0.0f), DensityClass::Lower);
}

TEST(ScreenMetrics, MeasuresOnceWhicheverGetterComesFirst) {
    platform::FakeDisplayInfo fake(QRect(0, 0, 2880, 1620), 144);
    platform::DisplayInfo::install(&fake);
    ScreenMetrics metrics;
    EXPECT_FLOAT_EQ(metrics.scale(), 1.5f);
    fake.setGeometry(QRect(0, 0, 1280, 720));
    fake.setDpi(96);
    EXPECT_FLOAT_EQ(metrics.logicalWidth(), 1920.0f);  // the first measurement holds
    EXPECT_FLOAT_EQ(metrics.scale(), 1.5f);
    platform::DisplayInfo::install(nullptr);
}

TEST(ScreenMetrics, NearestWidthAndDefaultPenWidth) {
    const std::pair<int, WidthClass> widths[] = {{1920, WidthClass::Normal}, {2240, WidthClass::Normal},
                                                 {2241, WidthClass::Hight},  {3840, WidthClass::Hight},
                                                 {1366, WidthClass::Normal}};
    for (const auto& [w, expected] : widths)
        EXPECT_EQ(nearestWidthClass(w), expected) << w;

    const std::pair<int, int> pens[] = {{800, 4},  {1080, 4},  {1366, 4},  {1920, 5}, {2560, 5},
                                        {3000, 6}, {3840, 7},  {4096, 8},  {5120, 9}};
    for (const auto& [w, expected] : pens)
        EXPECT_EQ(defaultPenWidth(w), expected) << w;

    setScreenRect(QRect(0, 0, 3840, 2160));
    EXPECT_EQ(processWidthClass(), WidthClass::Hight);
    EXPECT_EQ(defaultPenWidth(), 7);
    setScreenRect(QRect());
}

TEST(StyleValues, ScaledIntegersAndDecimals) {
    EXPECT_EQ(scaledDecimal(1.0f, 74.0f), "74");
    EXPECT_EQ(scaledDecimal(1.5f, 17.3f), "25.95");
    EXPECT_EQ(scaledDecimal(1.25f, 7.2f), "9");
    EXPECT_EQ(scaledInt(1.5f, 17.3f), 25);
    EXPECT_EQ(scaledInt(1.25f, 7.0f), 8);  // 8.75 truncated
    EXPECT_EQ(scaledFloorDecimal(1.5f, 17.3f), "25");
    EXPECT_EQ(scaledInt(1.0f, 40.0f), 40);
}

TEST(StyleValues, FillSheetFollowsArgOrderAndIgnoresSurplusFills) {
    EXPECT_EQ(fillSheet("a:%2px;b:%1px;c:%2px", {"7", "9"}), "a:9px;b:7px;c:9px");
    EXPECT_EQ(fillSheet("w:%1px", {"3", "4", "5"}), "w:3px");
    EXPECT_EQ(fillSheet("%1;", {""}), ";");  // an absent theme fills an empty text
    EXPECT_EQ(fillSheet("no markers", {"x"}), "no markers");
}

}  // namespace
