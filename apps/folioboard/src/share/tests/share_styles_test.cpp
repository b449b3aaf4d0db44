// The share dialog's four style families at the scales 1, 1.25, 1.5 and 2 (a fake
// screen at 96 to 192 DPI): the filled values where they are easy to get wrong,
// and sheets Qt accepts.
#include <gtest/gtest.h>

#include <memory>

#include <QLabel>

#include "apps/folioboard/src/share/share_styles.h"
#include "apps/folioboard/src/toolbar/tests/toolbar_test_support.h"
#include "platform/qt/display_info.h"

namespace {

class ShareStyleTest : public ::testing::Test {
 protected:
    void SetUp() override {
        ensureApplication();
        previous = platform::DisplayInfo::instance();
        platform::DisplayInfo::install(&screen);
    }
    void TearDown() override { platform::DisplayInfo::install(previous); }
    void atScale(double s) { screen.setDpi(96.0 * s); }

    platform::FakeDisplayInfo screen{QRect(0, 0, 1920, 1080), 96};
    platform::DisplayInfo* previous = nullptr;
};

TEST_F(ShareStyleTest, DecimalIntegerAndFlooredFills) {
    ShareStyle::Normal normal;
    EXPECT_TRUE(normal.frameSheet().startsWith("ShareFrame{max-width:922px;min-width:922px;"));
    EXPECT_TRUE(normal.frameSheet().contains("max-height:506px;min-height:506px;"));
    EXPECT_TRUE(normal.frameSheet().endsWith("border-radius:4px;}"));
    EXPECT_EQ(normal.closeIconSize(), QSize(19, 19));

    ShareStyle::Middle middle;
    EXPECT_TRUE(middle.cancelButtonSheet().startsWith("QPushButton{max-width:86.4px;min-width:86.4px;"));
    EXPECT_TRUE(middle.cancelButtonSheet().contains("font-size:11px;")) << "11.5 truncated";
    EXPECT_EQ(middle.closeIconSize(), QSize(13, 13));

    ShareStyle::Lower lower;
    EXPECT_TRUE(lower.shareButtonSheet().contains("border-radius:11px;}"));
    EXPECT_TRUE(middle.shareButtonSheet().contains("border-radius:13px;}"));
    EXPECT_TRUE(normal.shareButtonSheet().contains("border-radius:18px;}"));
    EXPECT_TRUE(lower.shareButtonSheet().contains("QPushButton:pressed{background-color:rgba(45,118,209,1);border:1px"));
    EXPECT_TRUE(middle.shareButtonSheet().contains("QPushButton:pressed{background-color:rgba(45,118,209,1);}"));
    EXPECT_TRUE(lower.titleSheet().contains("border-top-left-radius:4px;                border-top-right-radius:2px;}"));
    EXPECT_TRUE(middle.titleSheet().contains("border-top-left-radius:2.88px;                border-top-right-radius:2.88px;}"));
    EXPECT_TRUE(lower.checkBoxSheet().contains("max-width:15px; min-width:15px;")) << "Lower's extra indicator block";
    EXPECT_FALSE(normal.checkBoxSheet().contains("};QCheckBox"));
    EXPECT_EQ(lower.scrollAreaSheet(), "QScrollArea{margin-left:15px;margin-top:15px;                "
                                       "margin-right:15px;background:transparent;border;none}");

    atScale(1.25);
    ThumbnailStyle::Middle thumbnail;
    EXPECT_TRUE(thumbnail.numberSheet().contains("font-size:12px;")) << "10.1 x 1.25 = 12.625, truncated";
    EXPECT_TRUE(thumbnail.numberSheet().contains("border-top-left-radius:3.625px;}"));
    EXPECT_EQ(thumbnail.frameSize(), QSize(188, 107)) << "151 x 1.25, 86 x 1.25 truncated";
    ShareStyle::Normal scaled;
    EXPECT_TRUE(scaled.shareButtonSheet().contains("border-radius:22px;}")) << "18 x 1.25 = 22.5, floored";
    EXPECT_TRUE(scaled.frameSheet().contains("max-width:1152.5px;"));
}

TEST_F(ShareStyleTest, PopupValuesPerClass) {
    QRCodeStyle::Lower qrLower;
    QRCodeStyle::Normal qrNormal;
    EXPECT_EQ(qrLower.qrcodeSize(), QSize(199, 199));
    EXPECT_EQ(qrNormal.qrcodeSize(), QSize(332, 332));
    EXPECT_TRUE(qrLower.frameSheet().contains("border:0.6px solid"));
    EXPECT_TRUE(qrNormal.titleLabelSheet().contains("font-family:MicrosoftYaHei;"));

    TipsStyle::Lower tipsLower;
    TipsStyle::Normal tipsNormal;
    EXPECT_EQ(tipsLower.iconSize(), QSize(19, 19));
    EXPECT_EQ(tipsNormal.closeIconSize(), QSize(18, 18));
    EXPECT_TRUE(tipsNormal.closeButtonSheet().contains("background:transparent;;padding-right:32px}"));
    EXPECT_TRUE(tipsLower.closeButtonSheet().contains("background:transparent;padding-right:19.2px}"));

    ThumbnailStyle::Lower thumbLower;
    ThumbnailStyle::Normal thumbNormal;
    EXPECT_TRUE(thumbLower.checkBoxSheet().contains("rgba(54, 143, 255, 1);                                           border-width:2px ;"));
    EXPECT_TRUE(thumbNormal.checkBoxSheet().contains("rgba(54, 143, 255, 1); border-width:3px ;"));
    EXPECT_EQ(thumbNormal.imageSize(), QSize(204, 114));
}

// Every sheet of every class, at every scale, is one Qt parses.
TEST_F(ShareStyleTest, QtParsesEverySheet) {
    const auto share = [](ShareStyle::Style* s) {
        return QStringList{s->frameSheet(),       s->titleSheet(),       s->lineSheet(),
                           s->labelSheet(),       s->closeButtonSheet(), s->scrollAreaSheet(),
                           s->toolBarSheet(),     s->checkBoxSheet(),    s->cancelButtonSheet(),
                           s->shareButtonSheet(), s->loadingSheet()};
    };
    const auto thumbnail = [](ThumbnailStyle::Style* s) {
        return QStringList{s->frameSheet(), s->placeholderSheet(), s->numberSheet(), s->checkMarkSheet(),
                           s->checkBoxSheet()};
    };
    const auto qr = [](QRCodeStyle::Style* s) {
        return QStringList{s->frameSheet(),       s->titleSheet(),  s->titleLabelSheet(),
                           s->closeButtonSheet(), s->qrcodeSheet(), s->textTipSheet()};
    };
    const auto tips = [](TipsStyle::Style* s) {
        return QStringList{s->frameSheet(), s->widgetSheet(), s->iconSheet(), s->textSheet(), s->closeButtonSheet()};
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
    for (double s : {1.0, 1.25, 1.5, 2.0}) {
        atScale(s);
        QStringList sheets;
        sheets << share(std::make_unique<ShareStyle::Lower>().get())
               << share(std::make_unique<ShareStyle::Middle>().get())
               << share(std::make_unique<ShareStyle::Normal>().get())
               << thumbnail(std::make_unique<ThumbnailStyle::Lower>().get())
               << thumbnail(std::make_unique<ThumbnailStyle::Middle>().get())
               << thumbnail(std::make_unique<ThumbnailStyle::Normal>().get())
               << qr(std::make_unique<QRCodeStyle::Lower>().get()) << qr(std::make_unique<QRCodeStyle::Middle>().get())
               << qr(std::make_unique<QRCodeStyle::Normal>().get())
               << tips(std::make_unique<TipsStyle::Lower>().get())
               << tips(std::make_unique<TipsStyle::Middle>().get())
               << tips(std::make_unique<TipsStyle::Normal>().get());
        for (const QString& sheet : sheets)
            EXPECT_EQ(refusals(sheet), "") << "scale " << s << ": " << sheet.toStdString();
    }
}

}  // namespace
