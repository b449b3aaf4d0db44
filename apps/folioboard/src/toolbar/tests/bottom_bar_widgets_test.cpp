// The bottom bar's widgets: the bar's room for them in every density class; what a press reports on a chosen switch, button,
// pen or eraser; the undo button's spring-back (also when hidden while held);
// the background switch's swap and its two recoloured squares; the palette's
// swatches, pin and drag; the slide-to-clear threshold and grab margin.
#include <gtest/gtest.h>

#include <functional>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "apps/boardshell/slide_eraser.h"
#include "apps/folioboard/src/toolbar/bottom_bar_styles.h"
#include "apps/folioboard/src/toolbar/colour_frame.h"
#include "apps/folioboard/src/toolbar/pen_widgets.h"
#include "apps/folioboard/src/toolbar/tests/toolbar_test_support.h"
#include "apps/folioboard/src/toolbar/tool_bar.h"
#include "apps/folioboard/src/toolbar/tool_buttons.h"

namespace {

const QColor kRed(255, 33, 33);
const QColor kGreenBoard(QStringLiteral("#122C2A"));
const QColor kWhite(255, 255, 255);

class WidgetTest : public ::testing::Test {
 protected:
    static void SetUpTestSuite() { ensureApplication(); }
};

// The widget's own painting on a transparent ground.
QImage picture(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST_F(WidgetTest, ACheckedSwitchDrawsAWhiteAndABlackRingAroundItsColour) {
    SwitchButton button;
    button.resize(55, 55);
    button.setColour(kRed, false);
    button.setChecked(true, false);
    const QImage image = picture(button);
    const int cx = 27, cy = 27;  // radii 15 (white), 11 (black), 7 (red)
    EXPECT_TRUE(near(image.pixelColor(cx + 13, cy), kWhite)) << "between 11 and 15";
    EXPECT_TRUE(near(image.pixelColor(cx + 9, cy), Qt::black)) << "between 7 and 11";
    EXPECT_TRUE(near(image.pixelColor(cx + 5, cy), kRed));
    EXPECT_TRUE(near(image.pixelColor(cx, cy - 5), kRed));
    EXPECT_EQ(image.pixelColor(cx + 17, cy).alpha(), 0) << "nothing outside radius 15";

    button.setChecked(false, true);
    EXPECT_TRUE(near(picture(button).pixelColor(cx + 13, cy), kRed)) << "unchecked: the colour disc alone";
}

// A press always reports; it checks a button that was not checked, and a
// checked one stays as it is.
TEST_F(WidgetTest, APressOnACheckedSwitchOrSelectButtonStillReports) {
    SwitchButton swatch;
    swatch.setColour(kRed, false);
    QSignalSpy swatchSpy(&swatch, &SwitchButton::triggered);
    SelectWidget select;
    QSignalSpy selectSpy(&select, &SelectWidget::triggered);
    for (int press = 1; press <= 2; ++press) {
        QTest::mousePress(&swatch, Qt::LeftButton);
        QTest::mousePress(&select, Qt::LeftButton);
        EXPECT_TRUE(swatch.isChecked());
        EXPECT_TRUE(select.isChecked());
        ASSERT_EQ(swatchSpy.count(), press);
        EXPECT_EQ(selectSpy.count(), press);
        EXPECT_EQ(swatchSpy.last().at(1).value<QColor>(), kRed);
    }
}

TEST_F(WidgetTest, ASelectButtonHighlightsWithOnlyItsTopLeftCornerRounded) {
    SelectWidget select;
    select.resize(78, 78);
    select.setBackgroundColour(QColor(54, 143, 255), false);
    select.setRadius(10);
    EXPECT_EQ(picture(select).pixelColor(1, 77).alpha(), 0) << "unchecked: no fill";
    select.setChecked(true, true);
    const QImage image = picture(select);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "rounded top-left";
    for (QPoint square : {QPoint(77, 0), QPoint(0, 77), QPoint(77, 77)})
        EXPECT_TRUE(near(image.pixelColor(square), QColor(54, 143, 255))) << square.x() << "," << square.y();
}

TEST_F(WidgetTest, AnUndoPressDuringTheSpringBackIsNotReported) {
    RevokeButton undo;
    RevokeButton redo(7);
    EXPECT_EQ(redo.kind(), RACTION_REDO) << "any kind but 0";
    QList<RACTION> reported;
    QObject::connect(&undo, &RevokeButton::mytriggered, [&](QObject* object, RACTION kind) {
        EXPECT_EQ(object, &undo);
        reported << kind;
    });
    QTest::mouseClick(&undo, Qt::LeftButton);
    EXPECT_FLOAT_EQ(undo.scale(), 0.75f);
    QTest::mouseClick(&undo, Qt::LeftButton);
    EXPECT_EQ(reported, QList<RACTION>{RACTION_UNDO}) << "within the 75 ms";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !undo.isPressed(); }, 1000));
    QTest::mouseClick(&undo, Qt::LeftButton);
    EXPECT_EQ(reported.size(), 2) << "after the spring-back";
}

TEST_F(WidgetTest, AnUndoButtonHiddenWhileHeldAnswersAgainOnceShown) {
    QWidget bar;
    auto* undo = new RevokeButton(&bar);
    bar.show();
    int reported = 0;
    QObject::connect(undo, &RevokeButton::mytriggered, [&] { ++reported; });
    QTest::mousePress(undo, Qt::LeftButton);
    bar.hide();  // the release never comes
    ASSERT_TRUE(QTest::qWaitFor([&] { return !undo->isPressed(); }, 1000));
    bar.show();
    QTest::mousePress(undo, Qt::LeftButton);
    EXPECT_EQ(reported, 2);
}

TEST_F(WidgetTest, APressOnTheChosenPenAsksForTheWidthPanel) {
    PenWidget pen(FolioEnum::PenTypeBrush);
    QList<FolioEnum::PenType> triggered, widths;
    QObject::connect(&pen, &PenWidget::triggered, [&](QObject*, FolioEnum::PenType t) { triggered << t; });
    QObject::connect(&pen, &PenWidget::widthSelectActive, [&](QObject*, FolioEnum::PenType t) { widths << t; });
    QTest::mousePress(&pen, Qt::LeftButton);
    QTest::mousePress(&pen, Qt::LeftButton);
    EXPECT_EQ(triggered, QList<FolioEnum::PenType>{FolioEnum::PenTypeBrush});
    EXPECT_EQ(widths, QList<FolioEnum::PenType>{FolioEnum::PenTypeBrush});
    EXPECT_TRUE(pen.isSelected());
}

TEST_F(WidgetTest, TheChosenPenStandsUpWithItsHeadInTheInk) {
    PenWidget pen(FolioEnum::PenTypePen);
    pen.resize(45, 45);
    pen.setIdleColour(kWhite);
    pen.setPenColour(kRed, false);
    const auto headRows = [&] { return rowsWith(picture(pen), kRed); };
    EXPECT_EQ(headRows().first, -1) << "an idle pen's head is in the idle colour";
    pen.setSelected(true, true);
    const RowSpan up = headRows();
    ASSERT_GE(up.first, 0);
    EXPECT_LT(up.first, 45 / 4) << "the head at the top";
}

TEST_F(WidgetTest, TheEraserReportsDeactivationOnlyWhenItWasActivated) {
    EraseWidget eraser;
    QSignalSpy triggered(&eraser, &EraseWidget::triggered);
    QSignalSpy activated(&eraser, &EraseWidget::activated);
    QTest::mousePress(&eraser, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);
    eraser.setChecked(false, true);
    EXPECT_EQ(activated.count(), 0) << "checked, never activated";

    QTest::mousePress(&eraser, Qt::LeftButton);
    QTest::mousePress(&eraser, Qt::LeftButton);
    QTest::mousePress(&eraser, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 2);
    ASSERT_EQ(activated.count(), 2);
    EXPECT_TRUE(activated.last().at(0).toBool());
    eraser.setChecked(false, true);
    eraser.setChecked(false, true);
    ASSERT_EQ(activated.count(), 3) << "once";
    EXPECT_FALSE(activated.last().at(0).toBool());
}

TEST_F(WidgetTest, TheBackgroundSwitchSwapsItsColoursAndDrawsBothSquares) {
    BGSwitch bg(kGreenBoard, QColor(QStringLiteral("#FFFFFFFF")));
    bg.resize(78, 78);
    QSignalSpy spy(&bg, &BGSwitch::stateChanged);
    // The icon's squares: "background" at the top left, "foreground" at the bottom right.
    const auto squares = [&] {
        const QImage image = picture(bg);
        return std::make_pair(image.pixelColor(16, 16), image.pixelColor(60, 60));
    };
    EXPECT_TRUE(near(squares().first, kWhite));
    EXPECT_TRUE(near(squares().second, kGreenBoard));
    QTest::mousePress(&bg, Qt::LeftButton);
    QTest::mousePress(&bg, Qt::LeftButton);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[0].at(0).value<QColor>(), kWhite);
    EXPECT_EQ(spy[0].at(1).value<QColor>(), kGreenBoard);
    EXPECT_EQ(spy[1].at(0).value<QColor>(), kGreenBoard);
    EXPECT_EQ(spy[1].at(1).value<QColor>(), kWhite);
    QTest::mousePress(&bg, Qt::LeftButton);
    EXPECT_TRUE(near(squares().first, kGreenBoard));
    EXPECT_TRUE(near(squares().second, kWhite));
}

// Every class's bar shows all its controls side by side: where the groups need
// more than the class's width (the Middle class keeps 55-pixel colour switches),
// the bar grows instead of moving the last ones into an overflow menu.
TEST_F(WidgetTest, EveryDensityClassShowsTheWholeBar) {
    ToolBarStyle::Lower lower;
    ToolBarStyle::Middle middle;
    ToolBarStyle::Normal normal;
    const QRect screen(0, 0, 1366, 768);
    for (ToolBarStyle::Style* style : std::initializer_list<ToolBarStyle::Style*>{&lower, &middle, &normal}) {
        QWidget window;
        window.setGeometry(screen);
        ToolBar bar(screen, &window, style);
        window.show();
        bar.show();
        SCOPED_TRACE(style->barSize().width());
        EXPECT_GE(bar.width(), style->barSize().width());
        EXPECT_EQ(bar.x(), (screen.width() - bar.width()) / 2);
        EXPECT_EQ(bar.y(), screen.height() - style->barSize().height());
        int right = -1;
        for (QWidget* control : {static_cast<QWidget*>(bar.selectButton()), static_cast<QWidget*>(bar.penButton()),
                                 static_cast<QWidget*>(bar.inkSwitch()), static_cast<QWidget*>(bar.colourButton()),
                                 static_cast<QWidget*>(bar.eraserButton()), static_cast<QWidget*>(bar.redoButton()),
                                 static_cast<QWidget*>(bar.bgSwitch())}) {
            ASSERT_TRUE(control->isVisible()) << control->metaObject()->className();
            const QRect r(control->mapTo(&bar, QPoint(0, 0)), control->size());
            EXPECT_TRUE(bar.rect().contains(r)) << control->metaObject()->className();
            EXPECT_GT(r.left(), right) << control->metaObject()->className();
            right = r.right();
        }
    }
}

// --- the palette --------------------------------------------------------------

class PaletteTest : public WidgetTest {
 protected:
    QList<int> checked() const {
        QList<int> list;
        for (int i = 0; i < frame.swatches().size(); ++i)
            if (frame.swatches()[i]->isChecked())
                list << i;
        return list;
    }
    ColourFrame frame;
};

TEST_F(PaletteTest, ChoosingASwatchMovesTheCheckAndAlwaysReports) {
    ASSERT_EQ(frame.swatches().size(), 12);
    EXPECT_EQ(frame.size(), QSize(280, 268)) << "the sheet's size";
    EXPECT_EQ(frame.swatches()[0]->size(), QSize(40, 40));
    EXPECT_EQ(checked(), QList<int>{11}) << "white, the last";
    QSignalSpy spy(&frame, &ColourFrame::triggered);
    QTest::mousePress(frame.swatches()[0], Qt::LeftButton);
    EXPECT_EQ(checked(), QList<int>{0});
    QTest::mousePress(frame.swatches()[0], Qt::LeftButton);
    EXPECT_EQ(checked(), QList<int>{0});
    ASSERT_EQ(spy.count(), 2) << "red twice reports twice";
    EXPECT_EQ(spy[1].at(0).value<QColor>(), QColor(QStringLiteral("#FFFF2121")));
    EXPECT_EQ(frame.currentColour(), kRed);

    frame.setCurrentColour(QColor(1, 2, 3));
    EXPECT_TRUE(checked().isEmpty()) << "a colour outside the palette";
    frame.setCurrentColour(QColor(QStringLiteral("#3B8AFF")));
    EXPECT_EQ(checked(), QList<int>{5});

    // Swatches in four columns and three rows under the title strip.
    const QRect first = frame.swatches()[0]->geometry(), last = frame.swatches()[11]->geometry();
    EXPECT_EQ(frame.swatches()[1]->x() - first.x(), 40 + 18);
    EXPECT_EQ(frame.swatches()[4]->y() - first.y(), 40 + 18);
    EXPECT_EQ(first.left(), frame.width() - 1 - last.right()) << "centred across";
    EXPECT_GT(first.top(), 40) << "below the title strip";
}

TEST_F(PaletteTest, PinningKeepsItUpAndOnlyAPinnedPaletteDrags) {
    QSignalSpy moves(&frame, &ColourFrame::movePos);
    frame.toggle();
    EXPECT_TRUE(frame.isVisible());
    QTest::mousePress(&frame, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(&frame, QPoint(30, 30));
    QTest::mouseRelease(&frame, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(moves.count(), 0) << "unpinned: no drag";
    frame.dismiss(false);
    EXPECT_FALSE(frame.isVisible());

    frame.toggle();
    frame.pinButton()->click();
    ASSERT_TRUE(frame.isPinned());
    EXPECT_TRUE(frame.graphicsEffect()) << "a shadow";
    frame.dismiss(false);
    EXPECT_TRUE(frame.isVisible()) << "pinned: stays";

    const QPoint topLeft = frame.frameGeometry().topLeft();
    QTest::mousePress(&frame, Qt::LeftButton, {}, QPoint(10, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 25), frame.mapToGlobal(QPoint(40, 25)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &move);
    ASSERT_GE(moves.count(), 1);
    EXPECT_EQ(moves.last().at(0).toPoint(), topLeft + QPoint(30, 15));
    EXPECT_EQ(frame.frameGeometry().topLeft(), topLeft) << "the owner moves it";
    QTest::mouseRelease(&frame, Qt::LeftButton, {}, QPoint(40, 25));

    frame.toggle();
    EXPECT_FALSE(frame.isPinned());
    EXPECT_TRUE(frame.isVisible()) << "toggle on a pinned palette unpins it and keeps it up";
    EXPECT_FALSE(frame.graphicsEffect());
    frame.pinButton()->click();
    frame.pinButton()->click();
    EXPECT_FALSE(frame.isVisible()) << "the close icon unpins and hides";
    frame.toggle();
    frame.pinButton()->click();
    frame.dismiss(true);
    EXPECT_FALSE(frame.isVisible());
    EXPECT_FALSE(frame.isPinned());
}

// --- slide to clear -------------------------------------------------------------

class SlideTest : public WidgetTest {
 protected:
    // Press at `grab` relative to the handle's left edge (vertically centred),
    // move `dx` to the right, release; whether it cleared.
    bool slide(SlideEraser& control, int grab, int dx) {
        QSignalSpy spy(&control, &SlideEraser::triggered);
        const QRect handle = control.handleGeometry();
        const QPoint from(handle.left() + grab, handle.center().y());
        QTest::mousePress(&control, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, from + QPoint(dx, 0), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&control, &move);
        moved = control.handleOffset();
        hintWhileDragging = control.hintVisible();
        QTest::mouseRelease(&control, Qt::LeftButton, {}, from + QPoint(dx, 0));
        EXPECT_EQ(control.handleOffset(), 0) << "back at rest";
        EXPECT_TRUE(control.hintVisible());
        return spy.count() == 1;
    }
    int moved = 0;
    bool hintWhileDragging = true;
};

TEST_F(SlideTest, ClearsOnlyPastNinetyFivePercentOfTheTravel) {
    SlidereraserStyle::Normal style;
    SlideEraser control(&style);
    ASSERT_EQ(control.maxTravel(), 128);
    EXPECT_EQ(control.trackGeometry(), QRect(24, 16, 180, 52)) << "centred";
    EXPECT_EQ(control.handleGeometry(), QRect(24, 16, 52, 52)) << "at the track's left end";

    struct Case {
        int grab, dx;
        bool clears;
    };
    const Case cases[] = {
        {20, 121, false},  // 121 / 128 = 0.945
        {20, 122, true},   // 0.953
        {20, 400, true},   // clamped to the end
        {20, -30, false},  // leftwards: stays at rest
        {-6, 200, false},  // a press 6 px left of the handle is not on it
        {-5, 200, true},   // 5 px still is
        {51 + 4, 200, true},  // the handle's right edge is its left + 51
        {51 + 5, 200, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slide(control, c.grab, c.dx), c.clears) << "grab " << c.grab << ", move " << c.dx;

    slide(control, 10, 60);
    EXPECT_EQ(moved, 60);
    EXPECT_FALSE(hintWhileDragging);

    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QApplication::sendEvent(&control, &enter);
    EXPECT_EQ(control.cursor().shape(), Qt::PointingHandCursor);
    QApplication::sendEvent(&control, &leave);
    EXPECT_EQ(control.cursor().shape(), Qt::ArrowCursor);
}

// A track no wider than its handle has no travel to slide: it never clears.
TEST_F(SlideTest, WithoutTravelNothingClears) {
    struct NoTravel : SlidereraserStyle::Style {
        SlidereraserStyle::Normal n;
        QString frameSheet() const override { return n.frameSheet(); }
        QSize frameSize() const override { return n.frameSize(); }
        QString handleSheet() const override { return n.handleSheet(); }
        QString trackSheet() const override { return n.trackSheet(); }
        QSize trackSize() const override { return QSize(52, 52); }
        QSize handleSize() const override { return n.handleSize(); }
        QSize handleIconSize() const override { return n.handleIconSize(); }
        QString hintSheet() const override { return n.hintSheet(); }
        QSize hintSize() const override { return n.hintSize(); }
        QPoint hintPosition() const override { return n.hintPosition(); }
    } style;
    SlideEraser control(&style);
    EXPECT_EQ(control.maxTravel(), 0);
    EXPECT_FALSE(slide(control, 20, 0));
    EXPECT_FALSE(slide(control, 20, 100));
}

}  // namespace
