// The icon button: signal order and the spring-back delay of `clicked`, a
// press that cancels a pending click, the disabled state, icon and caption
// placement, and icons drawn flat in the given colour.
#include <gtest/gtest.h>

#include <QDomDocument>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include "apps/boardshell/recolour_svg.h"
#include "apps/folioboard/src/toolbar/tests/toolbar_test_support.h"
#include "apps/folioboard/src/toolbar/text_button.h"

namespace {

const QColor kGreen(0, 255, 0);
const QColor kYellow(255, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

class TextButtonTest : public ::testing::Test {
 protected:
    static void SetUpTestSuite() { ensureApplication(); }
    void SetUp() override {
        // A case before may have ended the moment an animation finished, before Qt's
        // queued stop of its animation clock ran: a spring-back started then is credited
        // with the time since that clock's last tick, up to 50 ms, and ends early. An
        // event loop delivers the stop before the next press; so does this.
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(dir.isValid());
        button.resize(60, 80);
        button.setSvgPath(writeGradientIcon(dir));
        button.setIconSize(QSize(20, 20));
    }
    QImage picture() { return button.grab().toImage(); }

    QTemporaryDir dir;
    TextButton button;
};

TEST_F(TextButtonTest, ClickedFollowsTheReleaseOnceTheIconIsBack) {
    QStringList order;
    QObject::connect(&button, &TextButton::triggered, [&](const QObject* o) {
        EXPECT_EQ(o, &button);
        order << "triggered";
    });
    QObject::connect(&button, &TextButton::released, [&] { order << "released"; });
    QObject::connect(&button, &TextButton::clicked, [&] { order << "clicked"; });
    QSignalSpy clicked(&button, &TextButton::clicked);

    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_FLOAT_EQ(button.scale(), 0.9f);
    QElapsedTimer timer;
    timer.start();
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(order, QStringList({"triggered", "released"})) << "clicked waits for the spring-back";
    ASSERT_TRUE(clicked.wait(1000));
    EXPECT_GE(timer.elapsed(), 90);
    EXPECT_EQ(order, QStringList({"triggered", "released", "clicked"}));
    EXPECT_FLOAT_EQ(button.scale(), 1.0f);
}

TEST_F(TextButtonTest, APressDuringTheSpringBackCancelsItsClick) {
    QSignalSpy triggered(&button, &TextButton::triggered);
    QSignalSpy clicked(&button, &TextButton::clicked);
    QTest::mousePress(&button, Qt::LeftButton);
    QTest::mouseRelease(&button, Qt::LeftButton);
    QTest::qWait(30);
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_EQ(triggered.size(), 2);
    EXPECT_FALSE(clicked.wait(250)) << "the first release's click is dropped";
    QTest::mouseRelease(&button, Qt::LeftButton);
    ASSERT_TRUE(clicked.wait(1000));
    QTest::qWait(150);
    EXPECT_EQ(clicked.size(), 1);
}

TEST_F(TextButtonTest, DisabledButtonIgnoresPressesAndDrawsInItsDisabledColour) {
    button.setIconColour(kGreen);
    button.setDisabledIconColour(kYellow);
    button.setDisabled(true);
    QSignalSpy triggered(&button, &TextButton::triggered);
    QSignalSpy released(&button, &TextButton::released);
    QSignalSpy clicked(&button, &TextButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::qWait(150);
    EXPECT_EQ(triggered.size() + released.size() + clicked.size(), 0);
    EXPECT_FLOAT_EQ(button.scale(), 1.0f);
    EXPECT_TRUE(near(picture().pixelColor(30, 40), kYellow));

    button.setDisabledIconColour(QColor());  // invalid: the file's own colours
    const QImage own = picture();
    EXPECT_TRUE(near(own.pixelColor(30, 31), kRed, 40)) << "top of the gradient";
    EXPECT_TRUE(near(own.pixelColor(30, 48), kBlue, 40)) << "bottom of the gradient";

    button.setDisabled(false);
    EXPECT_TRUE(near(picture().pixelColor(30, 40), kGreen));
}

TEST_F(TextButtonTest, GradientIconIsDrawnFlatInTheIconColour) {
    button.setIconColour(kGreen);
    const QImage image = picture();
    for (int y : {31, 40, 48})
        EXPECT_TRUE(near(image.pixelColor(30, y), kGreen, 2)) << y;
}

TEST_F(TextButtonTest, IconAndCaptionPlacement) {
    button.setIconColour(kGreen);
    button.setTextColour(kBlue);
    button.setTopMargin(5);
    button.setTextSpacing(4);

    // No caption: the icon is centred both ways; the top margin does not count.
    RowSpan icon = rowsWith(picture(), kGreen);
    EXPECT_EQ(icon.first, 30);
    EXPECT_EQ(icon.last, 49);
    EXPECT_TRUE(near(picture().pixelColor(20, 40), kGreen));
    EXPECT_FALSE(near(picture().pixelColor(19, 40), kGreen));

    // With a caption: icon at the top margin, caption below icon + spacing.
    button.setText(QStringLiteral("AI"));
    const QImage image = picture();
    icon = rowsWith(image, kGreen);
    EXPECT_EQ(icon.first, 5);
    EXPECT_EQ(icon.last, 24);
    const RowSpan caption = rowsWith(image, kBlue, 60);
    ASSERT_GE(caption.first, 0) << "the caption is drawn";
    EXPECT_GE(caption.first, 5 + 20 + 4);
    EXPECT_LT(caption.last, 5 + 20 + 4 + QFontMetrics(button.font()).height());
}

TEST_F(TextButtonTest, APressedIconShrinksAboutItsCentre) {
    button.setIconColour(kGreen);
    button.setScale(0.5f);
    const RowSpan icon = rowsWith(picture(), kGreen);
    EXPECT_EQ(icon.first, 35);
    EXPECT_EQ(icon.last, 44);
}

TEST(RecolourSvg, SetsTheAttributeOnEveryMatchingElementOnly) {
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QByteArray("<svg><path fill=\"url(#g)\"/><g><path/><rect fill=\"#123456\"/>"
                                          "<Path fill=\"#abcdef\"/></g></svg>")));
    recolourSvg(doc.documentElement(), "path", "fill", "#00ff00");
    const QDomNodeList paths = doc.elementsByTagName("path");
    ASSERT_EQ(paths.size(), 2);
    for (int i = 0; i < paths.size(); ++i)
        EXPECT_EQ(paths.at(i).toElement().attribute("fill"), "#00ff00");
    EXPECT_EQ(doc.elementsByTagName("rect").at(0).toElement().attribute("fill"), "#123456");
    EXPECT_EQ(doc.elementsByTagName("Path").at(0).toElement().attribute("fill"), "#abcdef") << "case-sensitive";

    const QByteArray garbage("not svg");
    EXPECT_EQ(recolourSvgData(garbage, kGreen), garbage);
    EXPECT_EQ(recolourSvgData(QByteArray("<svg><path/></svg>"), QColor()), QByteArray("<svg><path/></svg>"));
}

}  // namespace
