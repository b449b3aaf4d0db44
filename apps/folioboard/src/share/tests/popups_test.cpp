// The share dialog's pop-ups, offscreen: the QR code frame's fitting, the masks'
// marks, the loading frame's percentage and frames, and the one-at-a-time toast.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "apps/folioboard/src/share/loading_frame.h"
#include "apps/folioboard/src/share/masking_frame.h"
#include "apps/folioboard/src/share/qrcode_frame.h"
#include "apps/folioboard/src/share/tips.h"
#include "apps/folioboard/src/toolbar/tests/toolbar_test_support.h"
#include "common/qt/qr_utils.h"

namespace {

// A QR style whose code box the test chooses.
class BoxStyle : public QRCodeStyle::Style {
 public:
    explicit BoxStyle(QSize box) : Style(Values()), box_(box) {}
    QSize qrcodeSize() const override { return box_; }

 private:
    QSize box_;
};

QPixmap filled(int w, int h) {
    QPixmap p(w, h);
    p.fill(Qt::black);
    return p;
}

TEST(QRCodeFrameTest, FitsTheCodeIntoItsBox) {
    ensureApplication();
    struct Case {
        QSize box, code, shown;
    } cases[] = {
        {{240, 200}, {200, 200}, {200, 200}},
        {{200, 200}, {300, 150}, {200, 100}},
        {{200, 200}, {150, 300}, {100, 200}},
    };
    for (const Case& c : cases) {
        BoxStyle style(c.box);
        QRCodeFrame frame(nullptr, &style);
        frame.setQRCode(filled(c.code.width(), c.code.height()));
                EXPECT_EQ(frame.codeLabel()->pixmap(Qt::ReturnByValue).size(), c.shown) << c.code.width() << "x" << c.code.height();
    }

    BoxStyle style({200, 200});
    QRCodeFrame frame(nullptr, &style);
    frame.setQRCode(filled(10, 10));
    frame.setQRCode(QPixmap());
    EXPECT_TRUE(frame.codeLabel()->pixmap(Qt::ReturnByValue).isNull()) << "an empty bitmap clears";
}

TEST(QRCodeFrameTest, ARealCodeStaysBlackAndWhite) {
    ensureApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath("code.bmp");
    ASSERT_EQ(QRUtils::createQR("https://share.example.org/s/abc", path.toUtf8().constData()), 1);
    QRCodeFrame frame;  // the process's style: a 332 x 332 box
    frame.setQRCode(QPixmap(path));
    const QImage shown = frame.codeLabel()->pixmap(Qt::ReturnByValue).toImage();
    EXPECT_EQ(shown.size(), QSize(332, 332));
    int grey = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb p = shown.pixel(x, y) & 0xffffff;
            grey += p != 0 && p != 0xffffff;
        }
    EXPECT_EQ(grey, 0) << "no smoothing between modules";

    // The close button hides the frame, and with it the mask that hosts it.
    MaskingFrame mask;
    auto* hosted = new QRCodeFrame(&mask);
    mask.setContent(hosted);
    mask.showMask();
    hosted->closeButton()->click();
    EXPECT_FALSE(mask.isVisible());
    EXPECT_FALSE(mask.isShown());
}

TEST(MaskTest, HidingTheContentHidesTheMaskAndItsMark) {
    ensureApplication();
    QWidget owner;
    owner.resize(800, 600);
    auto* mask = new MaskingFrame(&owner);
    mask->setGeometry(0, 0, 800, 600);
    auto* content = new QWidget;
    mask->setContent(content);
    EXPECT_TRUE(mask->isWindow()) << "a window of its own over its owner";
    EXPECT_FALSE(mask->isShown());

    mask->showMask();
    EXPECT_TRUE(mask->isVisible());
    EXPECT_TRUE(content->isVisible());
    EXPECT_TRUE(mask->isShown());

    mask->hideKeepState();
    EXPECT_FALSE(mask->isVisible());
    EXPECT_TRUE(mask->isShown()) << "the window's hide keeps the mark";
    mask->hideMask();
    mask->showMask();
    EXPECT_TRUE(content->isVisible());

    content->hide();
    EXPECT_FALSE(mask->isVisible());
    EXPECT_FALSE(mask->isShown());
    mask->showMask();
    EXPECT_TRUE(content->isVisible()) << "the next opening shows the content again";
}

// Records presses that reach it.
class PressCounter : public QWidget {
 public:
    int presses = 0;

 protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST(MaskTest, APressOnTheVeilReachesNothing) {
    ensureApplication();
    PressCounter owner;
    owner.resize(400, 300);
    auto* mask = new MaskingFrame(&owner);
    mask->setGeometry(0, 0, 400, 300);
    mask->showMask();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    press.ignore();
    QApplication::sendEvent(mask, &press);
    EXPECT_TRUE(press.isAccepted());
    EXPECT_EQ(owner.presses, 0);
    EXPECT_TRUE(mask->isVisible()) << "a click on the veil closes nothing";
}

TEST(MaskTest, MaskingDialogKeepsItsMarkWhenTheContentHides) {
    ensureApplication();
    MaskingDialog dialog;
    auto* content = new QWidget;
    dialog.setContent(content);
    EXPECT_FALSE(dialog.maskHidden());
    dialog.hideMask();
    EXPECT_TRUE(dialog.maskHidden());
    dialog.showMask();
    EXPECT_FALSE(dialog.maskHidden());
    content->hide();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.maskHidden()) << "a plain hide";
}

TEST(LoadingFrameTest, Percentage) {
    ensureApplication();
    struct Case {
        int range, value;
        bool textShown;
        const char* expected;
    } cases[] = {
        {100, 250, true, "100%"}, {100, -20, true, "-20%"}, {200, 45, true, "22%"},
        {0, 50, true, "before"},  {100, 50, false, "before"},
    };
    for (const Case& c : cases) {
        LoadingFrame frame;
        frame.processText()->setText("before");
        if (c.textShown)
            frame.processText()->show();
        frame.setRange(c.range);
        frame.setValue(c.value);
        EXPECT_EQ(frame.processText()->text(), c.expected) << c.range << ", " << c.value;
    }
}

TEST(LoadingFrameTest, FramesLoopAndSurviveAReplacement) {
    ensureApplication();
    LoadingFrame frame;
    EXPECT_TRUE(frame.processText()->isHidden());
    frame.frameChage();
    EXPECT_TRUE(frame.pixLabel()->pixmap(Qt::ReturnByValue).isNull()) << "no frames: nothing";
    EXPECT_EQ(frame.frameIndex(), 0);

    QTemporaryDir dir;
    QPixmap red(10, 10);
    red.fill(Qt::red);
    red.save(dir.filePath("red.png"));
    frame.setPixmaps({dir.filePath("red.png")});
    frame.showLoading();
    EXPECT_TRUE(frame.running());

    QStringList paths;
    for (int i = 1; i <= 12; ++i)
        paths << QString(":/FolioBoard/Resources/images/loading_overall_%1@2x.png").arg(i, 2, 10, QChar('0'));
    frame.setPixmaps(paths);
    frame.setInterval(60);
    EXPECT_TRUE(frame.running()) << "the animation goes on with the new frames";
    EXPECT_EQ(frame.frameCount(), 12);
    EXPECT_EQ(frame.interval(), 60);
    for (int i = 0; i < 12; ++i)
        frame.frameChage();
    EXPECT_EQ(frame.frameIndex(), 12);
    const QImage last = frame.pixLabel()->pixmap(Qt::ReturnByValue).toImage();
    frame.frameChage();
    EXPECT_EQ(frame.frameIndex(), 1) << "after the twelfth frame the first again";
    EXPECT_EQ(frame.pixLabel()->pixmap(Qt::ReturnByValue).size(), QSize(100, 100));
    EXPECT_NE(frame.pixLabel()->pixmap(Qt::ReturnByValue).toImage(), last);

    // The timer drives the loop: a full turn of 12 x 60 ms.
    QTRY_VERIFY_WITH_TIMEOUT(frame.frameIndex() == 12, 2000);
    frame.hideLoading();
    EXPECT_FALSE(frame.running());
    EXPECT_FALSE(frame.isVisible());
}

class TipsTest : public ::testing::Test {
 protected:
    void SetUp() override { ensureApplication(); }
    void TearDown() override {
        delete Tips::current();
        ASSERT_FALSE(Tips::tipShowing());
    }
};

TEST_F(TipsTest, OneToastAtATime) {
    Tips* first = Tips::show(nullptr, "first", 3000);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->isWindow());
    EXPECT_EQ(first->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(Tips::show(nullptr, "second", 3000), nullptr);
    EXPECT_EQ(Tips::current(), first);
    EXPECT_EQ(first->text(), "first");

    first->onClose();
    EXPECT_FALSE(Tips::tipShowing());
    QPointer<Tips> gone(first);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull()) << "a closed toast goes";

    Tips* third = Tips::show(nullptr, "third", 40);
    ASSERT_TRUE(third);
    QPointer<Tips> watch(third);
    QTRY_VERIFY_WITH_TIMEOUT(watch.isNull(), 2000);  // its own time ends it
    EXPECT_FALSE(Tips::tipShowing());
}

TEST_F(TipsTest, AToastInsideAParentStandsAtTheScreenCentre) {
    QWidget parent;
    parent.resize(testScreen().size());
    Tips* tip = Tips::show(&parent, "网络异常,请检查网络后重试!", 3000);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->parentWidget(), &parent);
    EXPECT_FALSE(tip->isWindow());
    EXPECT_EQ(tip->pos(), QPoint((testScreen().width() - tip->width()) / 2,
                                 (testScreen().height() - tip->height()) / 2));
    EXPECT_EQ(tip->interval(), 3000);
}

TEST_F(TipsTest, AParentThatDeletesItsToastSilencesNothing) {
    auto* parent = new QWidget;
    ASSERT_TRUE(Tips::show(parent, "one", 3000));
    delete parent;
    EXPECT_FALSE(Tips::tipShowing());
    Tips* next = Tips::show(nullptr, "two", 3000);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->text(), "two");
}

TEST_F(TipsTest, AnOldToastDeletedLateLeavesTheLiveOneAlone) {
    Tips* old = Tips::show(nullptr, "old", 3000);
    old->onClose();  // deleted at the next turn of the loop
    Tips* live = Tips::show(nullptr, "live", 3000);
    ASSERT_TRUE(live);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Tips::tipShowing());
    EXPECT_EQ(Tips::show(nullptr, "third", 3000), nullptr);
}

}  // namespace
