#include <gtest/gtest.h>

#include <vector>

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "apps/boardshell/slide_eraser.h"
#include "apps/overlayboard/src/board_style.h"
#include "apps/overlayboard/src/buttons.h"
#include "apps/overlayboard/src/simple_board.h"
#include "apps/overlayboard/tests/test_app.h"
#include "board/scene/tool_state.h"

namespace {

void send(QWidget* w, QEvent::Type type, QPoint global, ulong time) {
    QMouseEvent event(type, QPointF(5, 5), QPointF(5, 5), QPointF(global), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    event.setTimestamp(time);
    QApplication::sendEvent(w, &event);
}

TEST(SwitchButton, ShortPressTogglesAndALongDragReleases) {
    testApp();
    struct Case {
        const char* what;
        ulong held;
        bool move;
        bool toggles;
    } cases[] = {
        {"300 ms without moving", 300, false, true},
        {"300 ms with a move", 300, true, false},
        {"under 200 ms with moves", 150, true, true},
        {"600 ms without moving", 600, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SwitchButton button;
        button.resize(40, 40);
        QSignalSpy clicked(&button, &SwitchButton::clicked);
        QSignalSpy released(&button, &SwitchButton::released);
        QSignalSpy moved(&button, &SwitchButton::moveEvent);
        send(&button, QEvent::MouseButtonPress, {100, 100}, 1000);
        if (c.move)
            send(&button, QEvent::MouseMove, {110, 130}, 1000 + c.held / 2);
        send(&button, QEvent::MouseButtonRelease, {110, 130}, 1000 + c.held);
        EXPECT_EQ(button.isOn(), c.toggles);
        EXPECT_EQ(clicked.count(), c.toggles ? 1 : 0);
        EXPECT_EQ(released.count(), c.toggles ? 0 : 1);
        if (c.move) {
            ASSERT_EQ(moved.count(), 1);
            EXPECT_EQ(moved[0][1].toPoint(), QPoint(0, 30));  // only the vertical part
        }
    }
}

TEST(SwitchButton, StaysPutWhileOn) {
    testApp();
    SwitchButton button;
    button.setOn(true);
    QSignalSpy moved(&button, &SwitchButton::moveEvent);
    send(&button, QEvent::MouseButtonPress, {100, 100}, 0);
    send(&button, QEvent::MouseMove, {100, 200}, 50);
    EXPECT_EQ(moved.count(), 0);
}

// Only "path" elements take the button's colour; other shapes keep their own.
TEST(StateButton, PaintsItsIconsPathsInItsColourAndNothingElse) {
    testApp();
    QTemporaryDir dir;
    struct Case {
        const char* svg;
        QColor expected;
    } cases[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="30"><path d="M0 0h30v30h-30z" fill="#00FF00"/></svg>)",
         QColor("#FF2121")},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="30"><rect width="30" height="30" fill="#00FF00"/></svg>)",
         QColor("#00FF00")},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath("icon.svg");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.svg);
        file.close();
        StateButton button(QColor("#FF2121"));
        button.resize(40, 40);
        button.setIconSize(QSize(30, 30));
        button.setIcons(path, path);
        EXPECT_EQ(button.grab().toImage().pixelColor(20, 20), c.expected) << c.svg;
    }
}

TEST(SimpleBoard, BusySwallowsPressesOnTheControlsButNotStripDrags) {
    testApp();
    BoardPlacement placement;
    placement.availableRect = QRect(0, 0, 1920, 1040);
    simpleBoard board(placement);
    ToolState::instance()->setBusy(true);
    QSignalSpy tab(board.sideTab(), &SwitchButton::triggered);
    QSignalSpy red(board.redButton(), &StateButton::triggered);
    QSignalSpy eraser(board.eraserButton(), &TextButton::triggered);
    for (QWidget* w : {static_cast<QWidget*>(board.sideTab()), static_cast<QWidget*>(board.redButton()),
                       static_cast<QWidget*>(board.eraserButton()), static_cast<QWidget*>(board.packButton())})
        send(w, QEvent::MouseButtonPress, {1, 1}, 0);
    EXPECT_EQ(tab.count() + red.count() + eraser.count(), 0);
    EXPECT_FALSE(board.redButton()->isChecked());

    const QRect strip = board.dragStrip()->geometry();
    const QPoint on = strip.topLeft() + QPoint(10, -5);
    QMouseEvent press(QEvent::MouseButtonPress, on, board.mapToGlobal(on), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&board, &press);
    EXPECT_TRUE(board.isDragging());
    ToolState::instance()->setBusy(false);

    send(board.redButton(), QEvent::MouseButtonPress, {1, 1}, 0);
    EXPECT_EQ(red.count(), 1);
    EXPECT_TRUE(board.redButton()->isChecked());
    EXPECT_FALSE(board.whiteButton()->isChecked());
}

// The box of what a widget paints itself (without its parent's background).
QRect paintedBox(QWidget* w) {
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The side tab rests at one size from the first show on, whatever pressed it
// since; only while pressed (folded, when a press may drag it) is it drawn larger.
TEST(SimpleBoard, SideTabRestsAtOneSizeFromTheFirstShow) {
    testApp();
    struct Case {
        const char* what;
        std::vector<ulong> held;  // presses, each released after so many ms without moving
    } cases[] = {
        {"a long press", {600}},
        {"a fold and an unfold", {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardPlacement placement;
        placement.availableRect = QRect(0, 0, 1920, 1040);
        simpleBoard board(placement);
        board.show();
        SwitchButton* tab = board.sideTab();
        const QRect first = paintedBox(tab);
        ASSERT_FALSE(first.isEmpty());
        ulong time = 1000;
        for (ulong held : c.held) {
            send(tab, QEvent::MouseButtonPress, {1, 1}, time);
            send(tab, QEvent::MouseButtonRelease, {1, 1}, time += held);
            time += 1000;
        }
        ASSERT_TRUE(tab->isOn());
        const QRect after = paintedBox(tab);
        EXPECT_EQ(after, first) << "painted " << first.width() << "x" << first.height() << " at the first show, "
                                << after.width() << "x" << after.height() << " after";
    }
    BoardPlacement placement;
    placement.availableRect = QRect(0, 0, 1920, 1040);
    simpleBoard board(placement);
    board.show();
    SwitchButton* tab = board.sideTab();
    send(tab, QEvent::MouseButtonPress, {1, 1}, 1000);
    send(tab, QEvent::MouseButtonRelease, {1, 1}, 1100);
    ASSERT_FALSE(tab->isOn());
    const QRect folded = paintedBox(tab);
    send(tab, QEvent::MouseButtonPress, {1, 1}, 3000);
    const QRect pressed = paintedBox(tab);
    EXPECT_GT(pressed.height(), folded.height() * 21 / 20) << "pressed " << pressed.height() << ", at rest " << folded.height();
    send(tab, QEvent::MouseButtonRelease, {1, 1}, 3600);  // held: no click
    ASSERT_FALSE(tab->isOn());
    EXPECT_EQ(paintedBox(tab), folded);
}

TEST(SimpleBoard, StartsDockedInTheLowerRightHalf) {
    testApp();
    BoardPlacement placement;
    placement.availableRect = QRect(0, 0, 1920, 1040);
    simpleBoard board(placement);
    EXPECT_EQ(board.geometry(), QRect(959, 519, 958, 518));
    EXPECT_TRUE(board.sideTab()->isOn());
}

}  // namespace

namespace {

// The writing board's slide-to-clear control: its track fills the control, and
// a slide to the far end clears while half the way does not.
TEST(SlideEraser, ClearsAtTheEndOfItsTrack) {
    testApp();
    SlidereraserStyle::Normal style(1.0f);
    SlideEraser control(&style);
    ASSERT_GT(control.maxTravel(), 0);
    for (const bool toTheEnd : {false, true}) {
        QSignalSpy cleared(&control, &SlideEraser::triggered);
        const QPoint grab = control.handleGeometry().center();
        const QPoint to = grab + QPoint(toTheEnd ? control.width() : control.maxTravel() / 2, 0);
        QTest::mousePress(&control, Qt::LeftButton, {}, grab);
        QMouseEvent move(QEvent::MouseMove, to, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&control, &move);
        QTest::mouseRelease(&control, Qt::LeftButton, {}, to);
        EXPECT_EQ(cleared.count(), toTheEnd ? 1 : 0);
    }
}

}  // namespace
