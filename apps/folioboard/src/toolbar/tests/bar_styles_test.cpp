// The bars' style objects at the scales 1, 1.25 and 1.5 (a fake screen at
// 96, 120 and 144 DPI): scaled sizes, filled sheets, and sheets Qt accepts.
#include <gtest/gtest.h>

#include <memory>

#include <QLabel>

#include "apps/folioboard/src/theme.h"
#include "apps/folioboard/src/toolbar/bar_styles.h"
#include "apps/folioboard/src/toolbar/bottom_bar_styles.h"
#include "apps/folioboard/src/toolbar/tests/toolbar_test_support.h"
#include "platform/qt/display_info.h"

namespace {

// A fake screen of the given DPI and the white theme for one test.
class StyleTest : public ::testing::Test {
 protected:
    void SetUp() override {
        ensureApplication();
        previous = platform::DisplayInfo::instance();
        platform::DisplayInfo::install(&screen);
        GTopic::setCurrent(&theme);
    }
    void TearDown() override {
        GTopic::setCurrent(nullptr);
        platform::DisplayInfo::install(previous);
    }
    void atScale(double s) { screen.setDpi(96.0 * s); }

    platform::FakeDisplayInfo screen{QRect(0, 0, 1920, 1080), 96};
    GTopic::White theme;
    platform::DisplayInfo* previous = nullptr;
};

TEST_F(StyleTest, AiBarAtScaleOneAndOneAndAQuarter) {
    FolioBoardStyle::Normal normal;
    EXPECT_EQ(normal.barSheet(),
              "QToolBar{border:none;background:rgba(0,0,0,0.65);border-top-right-radius:10px;\t\t"
              "border-top-left-radius:10px;}");
    EXPECT_EQ(normal.barSize(), QSize(78, 78));
    EXPECT_EQ(normal.rightBarOffset(), QPoint(253, 78));
    EXPECT_EQ(normal.buttonSheet(), "background-color:transparent ;max-width:78px;min-width:78px;max-height:78px;");

    atScale(1.25);
    FolioBoardStyle::Middle middle;
    EXPECT_TRUE(middle.barSheet().contains("border-top-right-radius:8.75px;\t\tborder-top-left-radius:8.75px;"));
    EXPECT_EQ(middle.barSize(), QSize(70, 70));
    EXPECT_EQ(middle.iconSize(), QSize(26, 26)) << "21 x 1.25 = 26.25, truncated";
    EXPECT_EQ(middle.captionPixelSize(), 12);
}

TEST_F(StyleTest, PageListAtScaleOneAndAHalf) {
    atScale(1.5);
    RightToolBarStyle::Normal normal;
    EXPECT_EQ(normal.pageListSize(), QSize(360, 1324)) << "883 x 1.5 = 1324.5, truncated";
    EXPECT_TRUE(normal.pageListSheet().contains("border:1.5px solid rgba(219, 220, 224, 1);"));
    EXPECT_TRUE(normal.pageListSheet().contains("border-top-left-radius:12px ;"));
    EXPECT_TRUE(normal.pageListSheet().contains("padding-top:30px; padding-bottom:6px;"));
    EXPECT_EQ(normal.pageListMargin(), 160);
}

TEST_F(StyleTest, ClassesDifferWhereTheirTextsDo) {
    RightToolBarStyle::Lower rl;
    RightToolBarStyle::Middle rm;
    RightToolBarStyle::Normal rn;
    EXPECT_TRUE(rl.buttonSheet().startsWith("background-color:#ffffff ;max-width:48px;"));
    EXPECT_TRUE(rm.buttonSheet().startsWith("background-color:#ffffff ;max-width:56px;"));
    EXPECT_TRUE(rn.buttonSheet().startsWith("background-color:transparent ;max-width:78px;"));

    ThumbnailItemStyle::Lower tl;
    ThumbnailItemStyle::Middle tm;
    ThumbnailItemStyle::Normal tn;
    EXPECT_TRUE(tl.pictureSheet().contains("border:1px solid rgba(136, 142, 152, 0.25)"));
    EXPECT_TRUE(tm.pictureSheet().contains("border:2px solid rgba(136, 142, 152, 0.25)")) << "2.1 floored";
    EXPECT_TRUE(tn.pictureSheet().contains("border:3px solid"));
    EXPECT_TRUE(tm.pictureSelectedSheet().contains("max-width:138px;min-width:138px;\t\t\t  max-height:82px;"));
    EXPECT_EQ(tm.itemSize(), QSize(165, 86));
    EXPECT_TRUE(tm.frameSheet().contains("max-height:86.4px;min-height:86.4px;"));
    EXPECT_TRUE(tm.indexLabelSheet().contains("font-size:11px;")) << "an integer fill: 11.5 truncated";
    EXPECT_EQ(tm.closeMargin(), 2);
    EXPECT_EQ(tm.checkIconSize(), QSize(26, 26));

    atScale(1.25);
    ThumbnailItemStyle::Lower scaledLower;
    EXPECT_TRUE(scaledLower.pictureSheet().contains("border:1px solid")) << "fixed at any scale";
    EXPECT_TRUE(scaledLower.pictureSheet().contains("max-width:142px;")) << "114 x 1.25 floored";
}

TEST_F(StyleTest, LeftBarCaptionAtScaleOne) {
    LeftToolBarStyle::Normal normal;
    EXPECT_EQ(normal.captionBase(), 14);
    EXPECT_EQ(static_cast<int>(normal.captionBase() * 1.5), 21) << "the caption's pixel size";
    EXPECT_EQ(normal.barSize(), QSize(170, 78));
    EXPECT_EQ(normal.barSheet(), "QToolBar{border:none;background:rgba(0,0,0,0.65);border-top-right-radius:10px;"
                                 "margin:0px;}");
}

TEST_F(StyleTest, WithoutAThemeTheBackgroundFillIsEmpty) {
    GTopic::setCurrent(nullptr);
    EXPECT_TRUE(FolioBoardStyle::Normal().barSheet().startsWith("QToolBar{border:none;;border-top-right"));
    EXPECT_TRUE(LeftToolBarStyle::Lower().barSheet().startsWith("QToolBar{border:none;;"));
    EXPECT_TRUE(RightToolBarStyle::Middle().barSheet().startsWith("QToolBar{border:none;;"));
}

// Every sheet of every class, at every scale, is one Qt parses.
TEST_F(StyleTest, QtParsesEverySheet) {
    const auto folio = [](FolioBoardStyle::Style* s) { return QStringList{s->barSheet(), s->buttonSheet()}; };
    const auto left = [](LeftToolBarStyle::Style* s) { return QStringList{s->barSheet(), s->buttonSheet()}; };
    const auto right = [](RightToolBarStyle::Style* s) {
        return QStringList{s->barSheet(), s->buttonSheet(), s->pageListSheet()};
    };
    const auto item = [](ThumbnailItemStyle::Style* s) {
        return QStringList{s->frameSheet(),           s->indexLabelSheet(), s->pictureSheet(),
                           s->pictureSelectedSheet(), s->checkSheet(),      s->closeButtonSheet()};
    };
    WarningRecorder warnings;
    const auto refusals = [&](const QString& sheet) {
        warnings.clear();
        QLabel label;
        label.setStyleSheet(sheet);
        label.ensurePolished();
        return warnings.messages().join("\n");
    };
    EXPECT_TRUE(refusals("QLabel{color:red}}}; x{").contains("Could not parse stylesheet")) << "the probe works";
    const auto bottom = [](ToolBarStyle::Style* s) {
        return QStringList{s->barSheet(),    s->separatorSheet(),  s->buttonSheet(),     s->penFrameSheet(),
                           s->switchSheet(), s->revokeSheet(),     s->widthPanelSheet(), s->widthLabelSheet()};
    };
    const auto palette = [](ColourFrameStyle::Style* s) {
        return QStringList{s->frameSheet(), s->titleStripSheet(), s->titleLabelSheet(), s->pinButtonSheet()};
    };
    const auto slide = [](SlidereraserStyle::Style* s) {
        return QStringList{s->frameSheet(), s->handleSheet(), s->trackSheet(), s->hintSheet()};
    };
    for (double s : {1.0, 1.25, 1.5}) {
        atScale(s);
        QStringList sheets;
        sheets << bottom(std::make_unique<ToolBarStyle::Lower>().get())
               << bottom(std::make_unique<ToolBarStyle::Middle>().get())
               << bottom(std::make_unique<ToolBarStyle::Normal>().get())
               << palette(std::make_unique<ColourFrameStyle::Normal>().get())
               << palette(std::make_unique<ColourFrameStyle::Hight>().get())
               << slide(std::make_unique<SlidereraserStyle::Normal>().get())
               << slide(std::make_unique<SlidereraserStyle::Hight>().get());
        sheets << folio(std::make_unique<FolioBoardStyle::Lower>().get())
               << folio(std::make_unique<FolioBoardStyle::Middle>().get())
               << folio(std::make_unique<FolioBoardStyle::Normal>().get())
               << left(std::make_unique<LeftToolBarStyle::Lower>().get())
               << left(std::make_unique<LeftToolBarStyle::Middle>().get())
               << left(std::make_unique<LeftToolBarStyle::Normal>().get())
               << right(std::make_unique<RightToolBarStyle::Lower>().get())
               << right(std::make_unique<RightToolBarStyle::Middle>().get())
               << right(std::make_unique<RightToolBarStyle::Normal>().get())
               << item(std::make_unique<ThumbnailItemStyle::Lower>().get())
               << item(std::make_unique<ThumbnailItemStyle::Middle>().get())
               << item(std::make_unique<ThumbnailItemStyle::Normal>().get());
        for (const QString& sheet : sheets)
            EXPECT_EQ(refusals(sheet), "") << "scale " << s << ": " << sheet.toStdString();
    }
}

TEST_F(StyleTest, BottomBarScalesBelowNormalAndIsFixedAtNormal) {
    ToolBarStyle::Middle middle;
    EXPECT_EQ(middle.penSize(), QSize(32, 32)) << "32.4 truncated";
    EXPECT_EQ(middle.eraserSize(), QSize(57, 75));
    EXPECT_EQ(middle.slideEraserSize(), QSize(165, 60));
    EXPECT_EQ(middle.penOrigin(), QRect(11, 6, 0, 0));
    EXPECT_EQ(middle.separatorSheet(), "max-width:0.72px;max-height:31.68px;background:rgba(70, 70, 70, 1);");
    EXPECT_EQ(middle.switchSheet(), "max-width:55px;min-width:55px;max-height:55px;") << "fixed in Middle";
    EXPECT_EQ(middle.widthLabelSheet(), "QLabel{font-size:14.4px;background-color:transparent;color:#ffffff}");
    ToolBarStyle::Lower lower;
    EXPECT_EQ(lower.switchSheet(), "max-width:33px;min-width:33px;max-height:33px;");
    EXPECT_EQ(lower.widthLabelSheet(), "QLabel{font-size:12px;background-color:transparent;color:#ffffff}");
    EXPECT_EQ(lower.revokeSheet(), "background-color:red;max-width:39px;min-width:39px;max-height:48px;");

    atScale(1.5);
    ToolBarStyle::Normal normal;
    EXPECT_EQ(normal.barSize(), QSize(676, 78));
    EXPECT_EQ(normal.barSheet(), "QToolBar{border:none;background:rgba(0,0,0,0.65);border-top-right-radius:10px;\t\t"
                                 "border-top-left-radius:10px;}");
    EXPECT_EQ(normal.eraserSize(), QSize(80, 105));
    EXPECT_EQ(normal.penOrigin(), QRect(15, 9, 0, 0));
    EXPECT_EQ(normal.popupOffset(), 385);
    EXPECT_EQ(normal.widthPanelSize(), QSize(78, 156));
    ToolBarStyle::Middle scaledMiddle;
    EXPECT_EQ(scaledMiddle.barSize(), QSize(730, 84)) << "487 x 1.5 = 730.5, 56 x 1.5";
    EXPECT_TRUE(scaledMiddle.barSheet().contains("border-top-right-radius:10.8px;\t\tborder-top-left-radius:10.8px;"));
}

// The palette and the slide-to-clear control take the nearer of 1920 and 2560
// screen pixels, whatever the DPI.
TEST_F(StyleTest, PopUpsTakeTheNearerScreenWidth) {
    const auto hight = [](int width) {
        setScreenRect(QRect(0, 0, width, 1080));
        ColourFrameStyle::Style* palette = nearestWidthInstance<ColourFrameStyle::Style, ColourFrameStyle::Normal,
                                                                ColourFrameStyle::Hight>();
        SlidereraserStyle::Style* slide = nearestWidthInstance<SlidereraserStyle::Style, SlidereraserStyle::Normal,
                                                               SlidereraserStyle::Hight>();
        const bool paletteHight = dynamic_cast<ColourFrameStyle::Hight*>(palette) != nullptr;
        EXPECT_EQ(paletteHight, dynamic_cast<SlidereraserStyle::Hight*>(slide) != nullptr) << width;
        if (paletteHight)
            delete static_cast<ColourFrameStyle::Hight*>(palette);
        else
            delete static_cast<ColourFrameStyle::Normal*>(palette);
        delete slide;
        return paletteHight;
    };
    const QRect previous = screenRect();
    atScale(1.5);
    EXPECT_TRUE(hight(2560));
    EXPECT_TRUE(hight(2241));
    EXPECT_FALSE(hight(1920));
    EXPECT_FALSE(hight(2240));
    setScreenRect(previous);

    EXPECT_EQ(ColourFrameStyle::Normal().pinButtonPos(), QPoint(241, 10));
    SlidereraserStyle::Hight slide;
    EXPECT_EQ(slide.frameSize(), QSize(305, 112));
    EXPECT_EQ(slide.trackSize().width() - slide.handleSize().width(), 170);
}

// The palette's and the slide-to-clear control's sheets, byte for byte.
TEST_F(StyleTest, PopUpSheetsAsWritten) {
    {
        ColourFrameStyle::Normal palette;
        SlidereraserStyle::Normal slide;
        EXPECT_EQ(palette.frameSheet(), QString(
            "ColourFrame{background-color:rgba(34,34,34,0.7);border-radius:12px;                       "
            "         max-width:280px;min-width:280px;max-height:268px;min-height:268px;}Colour{max-wid"
            "th:40px;min-width:40px;max-height:40px;min-height:40px;}"));
        EXPECT_EQ(palette.pinButtonSheet(), QString(
            "background-color: transparent;                         max-width:22px;min-width:22px;max-h"
            "eight:22px;min-height:22px;"));
        EXPECT_EQ(palette.titleLabelSheet(), QString(
            "background-color: transparent; font-size:12px;color:#FFB6B6B6;                            "
            "max-width:28px;min-width:28px;max-height:12px;min-height:12px;"));
        EXPECT_EQ(palette.titleStripSheet(), QString(
            "border:none;background-color:rgba(34,34,34,0.2);border-top-right-radius:12px;             "
            "               border-bottom-right-radius:0px;border-bottom-left-radius:0px;              "
            "               border-top-left-radius:12px; max-width:280px;min-width:280px;max-height:40p"
            "x;min-height:40px;"));
        EXPECT_EQ(slide.frameSheet(), QString("background-color:rgba(34,34,34,0.7);border-radius:12px;"));
        EXPECT_EQ(slide.handleSheet(), QString(
            "QLabel{max-width:52px;min-width:52px;max-height:52px;background-color: transparent;}"));
        EXPECT_EQ(slide.hintSheet(), QString("QLabel{font-size:16px;background-color: transparent;}"));
        EXPECT_EQ(slide.trackSheet(), QString("QLabel{ border-radius:26px; background-color:rgba(128,128,128,0.8);}"));
    }
    {
        ColourFrameStyle::Hight palette;
        SlidereraserStyle::Hight slide;
        EXPECT_EQ(palette.frameSheet(), QString(
            "ColourFrame{background-color:rgba(34,34,34,0.7);border-radius:12px;                       "
            "         max-width:373px;min-width:373px;max-height:357px;min-height:357px;}Colour{max-wid"
            "th:53px;min-width:53px;max-height:53px;min-height:53px;}"));
        EXPECT_EQ(palette.pinButtonSheet(), QString(
            "background-color: transparent;                         max-width:30px;min-width:30px;max-h"
            "eight:30px;min-height:30px;"));
        EXPECT_EQ(palette.titleLabelSheet(), QString(
            "background-color: transparent; font-size:19px;color:#FFB6B6B6;                            "
            "max-width:38px;min-width:38px;max-height:20px;min-height:20px;"));
        EXPECT_EQ(palette.titleStripSheet(), QString(
            "border:none;background-color:rgba(34,34,34,0.2);border-top-right-radius:12px;             "
            "               border-bottom-right-radius:0px;border-bottom-left-radius:0px;              "
            "               border-top-left-radius:12px; max-width:373px;min-width:373px;max-height:53p"
            "x;min-height:53px;"));
        EXPECT_EQ(slide.frameSheet(), QString("background-color:rgba(34,34,34,0.7);border-radius:12px;"));
        EXPECT_EQ(slide.handleSheet(), QString(
            "QLabel{max-width:70px;min-width:70px;max-height:70px; background-color: transparent;}"));
        EXPECT_EQ(slide.hintSheet(), QString("QLabel{font-size:21px;background-color: transparent;}"));
        EXPECT_EQ(slide.trackSheet(), QString("QLabel{ border-radius:35px; background-color:rgba(128,128,128,0.8);}"));
    }
}

}  // namespace
