// The board view on a private X desktop (Xvfb, openbox): what the screen shows
// while the pointer drags on the page. The eraser's picture stays centred on the
// pointer through a whole wipe, whatever its first motion, with the mouse (the
// X server's own pointer), the pen (a second pointer of the server's, which Qt
// takes for a tablet's pen) and a finger (through the window system's entry for
// touch); where it lay at the release, the ink is gone. The selection frame and a
// stroke dragged with the select tool move by the drag exactly. A press soon after
// a dot beside it draws and erases as any press; a stroke belongs to the pointer
// that began it, whatever another pointer does meanwhile, its whole line inked and
// one undo step, and a stroke whose lift a dialog took ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTabletEvent>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include "board/scene/scene_tools.h"
#include "board/scene/stroke_item.h"
#include "board/scene/tests/board_fixture.h"
#include "board/scene/transform_controller.h"
#include "board/scene/undo_manager.h"
#include "common/qt/pointer_guard.h"
#include "testsupport/child_process.h"
#include "testsupport/eraser_picture.h"
#include "testsupport/sanitizer_build.h"
#include "testsupport/window_input.h"
#include "testsupport/screen_probe.h"
#include "testsupport/x_session.h"
#include "testsupport/xtest_input.h"

namespace {

using testsupport::ScreenImage;
using testsupport::ScreenRect;

int red(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xff); }
int green(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xff); }
int blue(std::uint32_t p) { return static_cast<int>(p & 0xff); }
// The ink of these tests is red on the black page.
bool isInk(std::uint32_t p) { return red(p) > 150 && green(p) < 80 && blue(p) < 80; }

// What a pointer device does on the screen, in root coordinates.
class Device {
 public:
    virtual ~Device() = default;
    virtual void press(QPoint at) = 0;
    virtual void move(QPoint to) = 0;
    virtual void release(QPoint at) = 0;
};

// A pointer of the X server's, through XTEST: the mouse, or the pen (a second master
// pointer that Qt takes for a tablet's pen).
class XPointer : public Device {
 public:
    explicit XPointer(testsupport::XTestInput::Pointer pointer) : input_(pointer) {}
    void press(QPoint at) override {
        input_.move(at.x(), at.y());
        input_.press();
        input_.sync();
    }
    void move(QPoint to) override {
        input_.move(to.x(), to.y());
        input_.sync();
    }
    void release(QPoint at) override {
        input_.move(at.x(), at.y());
        input_.release();
        input_.sync();
    }
    testsupport::XTestInput input_;
};

class Mouse : public XPointer {
 public:
    Mouse() : XPointer(testsupport::XTestInput::Pointer::Mouse) {}
};

class Pen : public XPointer {
 public:
    Pen() : XPointer(testsupport::XTestInput::Pointer::Pen) {}
};

// A finger on a touch screen, through the window system's entry for touch.
class Finger : public Device {
 public:
    explicit Finger(QWidget* window) : window_(window) {}
    void press(QPoint at) override { QTest::touchEvent(window_, device()).press(0, window_->mapFromGlobal(at), window_); }
    void move(QPoint to) override { QTest::touchEvent(window_, device()).move(0, window_->mapFromGlobal(to), window_); }
    void release(QPoint at) override { QTest::touchEvent(window_, device()).release(0, window_->mapFromGlobal(at), window_); }

 private:
    static QTouchDevice* device() {
        static QTouchDevice* made = QTest::createTouchDevice();
        return made;
    }
    QWidget* window_;
};

// What the page's viewport (or its window) last received of a pointer: a press, a
// motion or a release, and where (root coordinates).
class InputWatch : public QObject {
 public:
    enum Kind { Nothing, Press, Move, Release };
    // What reaches the view's viewport or its window, palms too: seen before the
    // program's pointer guard keeps a palm from the window.
    void watch(QWidget* viewport, QWindow* window) {
        viewport_ = viewport;
        window_ = window;
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != viewport_ && watched != window_) return false;
        switch (event->type()) {
            case QEvent::MouseButtonDblClick: doubleClicks += watched->isWidgetType(); [[fallthrough]];
            case QEvent::MouseButtonPress:
            case QEvent::TabletPress:
            case QEvent::TouchBegin: kind = Press; break;
            case QEvent::MouseMove:
            case QEvent::TabletMove:
            case QEvent::TouchUpdate: kind = Move; break;
            case QEvent::MouseButtonRelease:
            case QEvent::TabletRelease:
            case QEvent::TouchEnd: kind = Release; break;
            default: return false;
        }
        if (auto* mouse = dynamic_cast<QMouseEvent*>(event)) {
            at = mouse->globalPos();
        } else if (auto* pen = dynamic_cast<QTabletEvent*>(event)) {
            at = pen->globalPos();
        } else if (auto* touch = dynamic_cast<QTouchEvent*>(event); touch && !touch->touchPoints().isEmpty()) {
            at = touch->touchPoints().first().screenPos().toPoint();
        }
        return false;
    }
    Kind kind = Nothing;
    QPoint at;
    int doubleClicks = 0;  // received by the viewport

 private:
    QObject* viewport_ = nullptr;
    QObject* window_ = nullptr;
};

class ViewOnDesktop : public BoardTest {
 protected:
    // One desktop for the whole program: the application lives on its display
    // (the desktop ends with the program).
    static void SetUpTestSuite() {
        static testsupport::XSession session;
        static const bool started = [] {
            if (!session.start()) {
                startError() = session.error();
            } else if (testsupport::XTestInput pen(testsupport::XTestInput::Pointer::Pen); !pen.ok()) {
                // (The pen's pointer made before the program's application, which finds it at its start.)
                startError() = "no pen: " + pen.error();
            }
            return true;
        }();
        (void)started;
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    static std::string& startError() {
        static std::string error;
        return error;
    }

    void SetUp() override {
        ASSERT_EQ(startError(), "");
        BoardTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        tools()->setPenColour(QColor(Qt::red));
        // The vector page answers eraser points only once it holds a stroke.
        tools()->setTool(ToolMode::Pen);
        drawPieces(2, QPointF(700, 550));
        UndoManager::instance()->undo();
        // A band of ink across the page.
        band = addRectGroup({QRectF(60, 260, 500, 80)});
        view->move(100, 100);
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        // Where the server has the window, the program knows it to be.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            QCoreApplication::processEvents();
            const ScreenRect r = testsupport::windowRect(view->winId());
            return QPoint(r.x, r.y) == view->mapToGlobal(QPoint()) && r.width == view->width();
        })) << "the window is not where it was put";
        // (The first paint of a program just started on a loaded machine may take long.)
        const bool shown =
            settles([&](const ScreenImage& s) { return isInk(s.at(at(400, 300).x(), at(400, 300).y())); }, 10000);
        if (!shown) shot.savePpm(testsupport::outputDir() + "/band_failure.ppm");
        ASSERT_TRUE(shown) << "the band of ink does not show";
        // (The window too: Qt hands a motion without a button to no widget that
        // does not track the mouse.)
        watch.watch(view->viewport(), view->windowHandle());
        ASSERT_TRUE(testsupport::WindowInput(view->viewport()).penAway());
    }

    // Has `device` press, move or release at `point` and waits until the page's
    // viewport received it.
    ::testing::AssertionResult input(Device& device, InputWatch::Kind kind, QPoint point) {
        watch.kind = InputWatch::Nothing;
        switch (kind) {
            case InputWatch::Press: device.press(point); break;
            case InputWatch::Move: device.move(point); break;
            default: device.release(point); break;
        }
        if (QTest::qWaitFor([&] { return watch.kind == kind && watch.at == point; },
                            5000 * testsupport::kSanitizerSlowdown)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the view did not receive the pointer's input " << kind << " at "
                                             << point.x() << "," << point.y();
    }

    // The page point (viewport coordinates) on the screen.
    QPoint at(int x, int y) const { return view->viewport()->mapToGlobal(QPoint(x, y)); }

    // Lets the program handle what came, paint it and the server show it; then
    // whether the screen around the page satisfies `done`, within a bound.
    template <typename Done>
    bool settles(Done done, int boundMs = 3000) {
        const ScreenRect page{at(0, 0).x(), at(0, 0).y(), view->viewport()->width(), view->viewport()->height()};
        return testsupport::waitUntil(
            [&] {
                for (int i = 0; i < 3; ++i) {
                    QCoreApplication::sendPostedEvents();
                    QCoreApplication::processEvents();
                }
                QGuiApplication::sync();
                return done(shot = testsupport::grabScreen(page));
            },
            boundMs * testsupport::kSanitizerSlowdown);
    }

    // The box of the eraser picture's pixels near `pointer`, from the screen as it
    // stands once the program has handled every event and the screen stopped
    // changing there (two grabs in a row agree).
    QRect eraserNear(QPoint pointer) {
        QRect last(0, 0, -1, -1);
        QRect found;
        settles([&](const ScreenImage& s) {
            const ScreenRect r = testsupport::eraserPictureNear(s, pointer.x(), pointer.y());
            found = QRect(r.x, r.y, r.width, r.height);
            const bool steady = found == last;
            last = found;
            return steady;
        });
        return found;
    }

    GraphicsStrokeItem* band = nullptr;
    ScreenImage shot;
    InputWatch watch;
};

struct Wipe {
    const char* device;
    int firstMotion;
};
void PrintTo(const Wipe& wipe, std::ostream* out) { *out << wipe.device << ", first motion " << wipe.firstMotion; }

class EraserWipe : public ViewOnDesktop, public ::testing::WithParamInterface<Wipe> {};

// A wipe along the band: a press, the first motion right, then on in 2-px steps.
// After each motion, with the button still down, the picture's centre lies within
// 2 px of the pointer; at the release the ink where its centre lay is gone.
TEST_P(EraserWipe, ThePictureStaysCentredOnThePointerAndWipesWhereItLies) {
    const Wipe& wipe = GetParam();
    tools()->setTool(ToolMode::Eraser);
    std::unique_ptr<Device> device;
    const std::string kind = wipe.device;
    if (kind == "mouse") {
        auto mouse = std::make_unique<Mouse>();
        ASSERT_TRUE(mouse->input_.ok());
        device = std::move(mouse);
    } else if (kind == "pen") {
        device = std::make_unique<Pen>();
        // The X pointer rests away from the page.
        testsupport::XTestInput().move(5, 5);
    } else {
        device = std::make_unique<Finger>(view->window());
        testsupport::XTestInput().move(5, 5);
    }

    QPoint pointer = at(200, 300);
    ASSERT_TRUE(input(*device, InputWatch::Press, pointer));
    std::string misses;
    QRect box;
    for (int step = 0; step <= 20; ++step) {
        pointer += QPoint(step == 0 ? wipe.firstMotion : 2, 0);
        ASSERT_TRUE(input(*device, InputWatch::Move, pointer));
        box = eraserNear(pointer);
        const QPointF centre = QRectF(box).center() - QPointF(0.5, 0.5);  // (of whole pixels)
        if (box.isEmpty()) {
            misses += " no picture at " + std::to_string(pointer.x());
        } else if (std::abs(centre.x() - pointer.x()) > 2 || std::abs(centre.y() - pointer.y()) > 2) {
            misses += " " + std::to_string(int(centre.x() - pointer.x())) + "," +
                      std::to_string(int(centre.y() - pointer.y())) + "@" + std::to_string(pointer.x());
        }
    }
    const QPoint under = QRectF(box).center().toPoint();
    ASSERT_TRUE(input(*device, InputWatch::Release, pointer));
    EXPECT_EQ(misses, "") << "the picture's centre off the pointer (dx,dy@x) after a first motion of "
                          << wipe.firstMotion;
    EXPECT_TRUE(settles([&](const ScreenImage& s) { return !isInk(s.at(under.x(), under.y())); }))
        << "ink left where the picture's centre lay at the release, " << under.x() - pointer.x()
        << " px right of the pointer";
    EXPECT_EQ(scene()->sceneTools()->eraserItem()->opacity(), 0) << "the picture stays after the release";
    if (HasFailure()) shot.savePpm(testsupport::outputDir() + "/wipe_failure.ppm");
}

INSTANTIATE_TEST_SUITE_P(ViewOnDesktop, EraserWipe,
                         ::testing::Values(Wipe{"mouse", 60}, Wipe{"mouse", 2}, Wipe{"pen", 60}, Wipe{"pen", 2},
                                           Wipe{"finger", 60}, Wipe{"finger", 2}),
                         [](const ::testing::TestParamInfo<Wipe>& info) {
                             return std::string(info.param.device) + "FirstMotion" +
                                    std::to_string(info.param.firstMotion);
                         });

// A device by name: "mouse" (XTEST), "pen" or "finger" (through the window system's
// entries); for the pen and the finger the X pointer rests away from the page.
std::unique_ptr<Device> makeDevice(const std::string& kind, QWidget* window) {
    if (kind == "mouse") return std::make_unique<Mouse>();
    testsupport::XTestInput().move(5, 5);
    if (kind == "pen") return std::make_unique<Pen>();
    return std::make_unique<Finger>(window);
}

struct QuickPress {
    const char* device;
    ToolMode tool;
    int beside;  // the second press lies this far right of the dot
};
void PrintTo(const QuickPress& c, std::ostream* out) { *out << c.device << ", " << c.beside << " px beside"; }

class QuickSecondPress : public ViewOnDesktop, public ::testing::WithParamInterface<QuickPress> {
 protected:
    void SetUp() override {
        ViewOnDesktop::SetUp();
        // A machine slow to hand the test the first dab's release still makes
        // the second press, 100 ms after it, a double-click.
        interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(5000);
    }
    void TearDown() override {
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(interval);
        ViewOnDesktop::TearDown();
    }
    int interval = 0;
};

// A dot, then 100 ms later a press just beside it (Qt makes the mouse's press a
// double-click) and a stroke from there: with the pen both are ink along their
// whole length, with the eraser both dabs erase.
TEST_P(QuickSecondPress, DrawsAndErasesAsAnyPress) {
    const QuickPress& c = GetParam();
    tools()->setTool(c.tool);
    std::unique_ptr<Device> device = makeDevice(c.device, view->window());
    const bool pen = c.tool == ToolMode::Pen;
    // The pen draws down beside the band of ink; the eraser wipes right along it.
    const QPoint dot = pen ? at(620, 100) : at(150, 300);
    const QPoint step = pen ? QPoint(0, 4) : QPoint(4, 0);
    ASSERT_TRUE(input(*device, InputWatch::Press, dot));
    ASSERT_TRUE(input(*device, InputWatch::Release, dot));
    QTest::qWait(100);
    QPoint pointer = dot + QPoint(c.beside, 1);
    const QPoint start = pointer;
    ASSERT_TRUE(input(*device, InputWatch::Press, pointer));
    for (int i = 0; i < 25; ++i) ASSERT_TRUE(input(*device, InputWatch::Move, pointer += step));
    ASSERT_TRUE(input(*device, InputWatch::Release, pointer));
    // (The pen's presses are its own tablet events, which Qt never makes a double-click of.)
    ASSERT_EQ(watch.doubleClicks, c.device == std::string("mouse") ? 1 : 0)
        << "the second press came as a double-click or not";

    std::string wrong;
    EXPECT_TRUE(settles([&](const ScreenImage& s) {
        wrong.clear();
        if (isInk(s.at(dot.x(), dot.y())) != pen) wrong += " the dot";
        // Along the stroke, ink crosses it (the pen) or none is left about it (the eraser).
        for (QPoint p = start + step * 2; p != pointer - step; p += step) {
            bool ink = false;
            for (int d = -3; d <= 3; ++d) ink = ink || isInk(pen ? s.at(p.x() + d, p.y()) : s.at(p.x(), p.y() + d));
            if (ink != pen) wrong += " " + std::to_string(p.x() - dot.x()) + "," + std::to_string(p.y() - dot.y());
        }
        return wrong.empty();
    })) << (pen ? "no ink at" : "ink left at") << wrong << " (from the dot)";
    EXPECT_FALSE(tools()->isBusy());
    if (HasFailure()) shot.savePpm(testsupport::outputDir() + "/quick_press_failure.ppm");
}

// Within Qt's double-click distance: 5 px for the mouse, 10 for the mouse events
// it would make of the pen.
INSTANTIATE_TEST_SUITE_P(ViewOnDesktop, QuickSecondPress,
                         ::testing::Values(QuickPress{"mouse", ToolMode::Pen, 2}, QuickPress{"pen", ToolMode::Pen, 8},
                                           QuickPress{"mouse", ToolMode::Eraser, 2},
                                           QuickPress{"pen", ToolMode::Eraser, 8}),
                         [](const ::testing::TestParamInfo<QuickPress>& info) {
                             return std::string(info.param.device) +
                                    (info.param.tool == ToolMode::Pen ? "Draws" : "Erases");
                         });

struct TwoPointers {
    const char* drawing;  // the pointer that draws the stroke
    const char* other;    // lands, moves and lifts while it draws
};
void PrintTo(const TwoPointers& c, std::ostream* out) { *out << c.other << " while the " << c.drawing << " draws"; }

class PointerBesideAStroke : public ViewOnDesktop, public ::testing::WithParamInterface<TwoPointers> {};

// A stroke down the page; halfway, another pointer presses on the band of ink,
// moves along it and lifts; then the stroke goes on to its end. The other
// pointer's input neither joins the stroke nor ends it: one stroke, ink along
// its whole length, none where the other pointer went.
TEST_P(PointerBesideAStroke, NeitherJoinsTheStrokeNorEndsIt) {
    const TwoPointers& c = GetParam();
    tools()->setTool(ToolMode::Pen);
    const int groups = scene()->groups().size();
    std::unique_ptr<Device> drawing = makeDevice(c.drawing, view->window());
    std::unique_ptr<Device> other = makeDevice(c.other, view->window());
    QPoint pointer = at(620, 100);
    ASSERT_TRUE(input(*drawing, InputWatch::Press, pointer));
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(input(*drawing, InputWatch::Move, pointer += QPoint(0, 4)));
    QPoint elsewhere = at(200, 450);
    ASSERT_TRUE(input(*other, InputWatch::Press, elsewhere));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(input(*other, InputWatch::Move, elsewhere += QPoint(6, 0)));
    ASSERT_TRUE(input(*other, InputWatch::Release, elsewhere));
    for (int i = 0; i < 13; ++i) ASSERT_TRUE(input(*drawing, InputWatch::Move, pointer += QPoint(0, 4)));
    ASSERT_TRUE(input(*drawing, InputWatch::Release, pointer));

    std::string wrong;
    EXPECT_TRUE(settles([&](const ScreenImage& s) {
        wrong.clear();
        for (int y = 108; y <= 192; y += 4) {
            bool ink = false;
            for (int d = -3; d <= 3; ++d) ink = ink || isInk(s.at(at(620 + d, y).x(), at(620, y).y()));
            if (!ink) wrong += " no ink at 620," + std::to_string(y);
        }
        // Between the stroke and where the other pointer went, and along its way.
        for (int x = 200; x <= 600; x += 10) {
            if (isInk(s.at(at(x, 450).x(), at(x, 450).y()))) wrong += " ink at " + std::to_string(x) + ",450";
        }
        return wrong.empty();
    })) << wrong;
    EXPECT_EQ(scene()->groups().size(), groups + 1) << "not one stroke";
    EXPECT_FALSE(tools()->isBusy());
    if (HasFailure()) shot.savePpm(testsupport::outputDir() + "/beside_failure.ppm");
}

INSTANTIATE_TEST_SUITE_P(ViewOnDesktop, PointerBesideAStroke,
                         ::testing::Values(TwoPointers{"mouse", "finger"}, TwoPointers{"pen", "finger"},
                                           TwoPointers{"finger", "mouse"}),
                         [](const ::testing::TestParamInfo<TwoPointers>& info) {
                             return std::string(info.param.other) + "WhileThe" + info.param.drawing + "Draws";
                         });

struct Apart {
    const char* drawing;  // draws the line, or wipes
    const char* other;    // taps elsewhere meanwhile
    ToolMode tool;
};
void PrintTo(const Apart& c, std::ostream* out) { *out << c.other << " taps while the " << c.drawing << " draws"; }

class PointersApart : public ViewOnDesktop, public ::testing::WithParamInterface<Apart> {};

// A line down the page in 6-px motions (with the eraser, a wipe down through five
// lines of ink); a quarter of the way, another pointer taps elsewhere, on a dot of
// ink. The tap neither draws, erases, ends, cuts nor moves the stroke: the line is
// ink to its lift (the wipe took every line it crossed), the dot is as it was, the
// eraser's picture goes at the lift, and one undo takes the whole stroke back.
TEST_P(PointersApart, ATapElsewhereNeitherCutsNorJoinsTheStroke) {
    const Apart& c = GetParam();
    const bool pen = c.tool == ToolMode::Pen;
    tools()->setTool(ToolMode::Pen);
    const int x = 620, top = 60, bottom = 360;
    if (!pen) {
        QList<QRectF> lines;
        for (int i = 0; i < 5; ++i) lines.append(QRectF(x - 60, 100 + 50 * i, 120, 4));
        addRectGroup(lines);
    }
    const QPoint tap = at(200, 480);
    addRectGroup({QRectF(190, 470, 20, 20)});
    ASSERT_TRUE(settles([&](const ScreenImage& s) { return isInk(s.at(tap.x(), tap.y())); }));
    const int groups = scene()->groups().size();
    tools()->setTool(c.tool);
    std::unique_ptr<Device> drawing = makeDevice(c.drawing, view->window());
    std::unique_ptr<Device> other = makeDevice(c.other, view->window());

    QPoint pointer = at(x, top);
    ASSERT_TRUE(input(*drawing, InputWatch::Press, pointer));
    for (int y = top + 6; y <= bottom; y += 6) {
        ASSERT_TRUE(input(*drawing, InputWatch::Move, pointer = at(x, y)));
        if (y == top + 72) {
            ASSERT_TRUE(input(*other, InputWatch::Press, tap));
            ASSERT_TRUE(input(*other, InputWatch::Release, tap));
        }
    }
    ASSERT_TRUE(input(*drawing, InputWatch::Release, pointer));

    // Where to look across the stroke's way: every 10 px of the line, or each line wiped.
    std::vector<int> rows;
    for (int y = top + 10; y <= bottom - 10; y += 10) rows.push_back(y);
    if (!pen) rows = {102, 152, 202, 252, 302};
    // The rows with ink across the way (or without, `ink` false).
    const auto rowsWith = [&](const ScreenImage& s, bool ink) {
        std::string found;
        for (int y : rows) {
            bool any = false;
            for (int d = -3; d <= 3; ++d) any = any || isInk(s.at(at(x + d, y).x(), at(x, y).y()));
            if (any == ink) found += " " + std::to_string(y);
        }
        return found;
    };
    std::string wrong;
    EXPECT_TRUE(settles([&](const ScreenImage& s) { return (wrong = rowsWith(s, !pen)).empty(); }))
        << (pen ? "no ink along the line at y" : "ink left where the wipe went at y") << wrong;
    EXPECT_TRUE(isInk(shot.at(tap.x(), tap.y()))) << "the tap erased the dot";
    EXPECT_TRUE(eraserNear(pointer).isEmpty()) << "the eraser's picture stays after the lift";
    EXPECT_FALSE(tools()->isBusy());
    if (pen) {
        EXPECT_EQ(scene()->groups().size(), groups + 1) << "not one stroke";
    }
    if (HasFailure()) shot.savePpm(testsupport::outputDir() + "/apart_failure.ppm");

    // One step: its undo takes all of the line back, or brings every wiped line back.
    UndoManager::instance()->undo();
    EXPECT_TRUE(settles([&](const ScreenImage& s) { return (wrong = rowsWith(s, pen)).empty(); }))
        << "one undo left " << (pen ? "ink of the line" : "lines wiped") << " at y" << wrong;
}

INSTANTIATE_TEST_SUITE_P(
    ViewOnDesktop, PointersApart,
    ::testing::Values(Apart{"pen", "mouse", ToolMode::Pen}, Apart{"mouse", "pen", ToolMode::Pen},
                      Apart{"pen", "finger", ToolMode::Pen}, Apart{"pen", "mouse", ToolMode::Eraser},
                      Apart{"mouse", "pen", ToolMode::Eraser}, Apart{"pen", "finger", ToolMode::Eraser}),
    [](const ::testing::TestParamInfo<Apart>& info) {
        return std::string(info.param.other) + "TapsWhileThe" + info.param.drawing +
               (info.param.tool == ToolMode::Pen ? "Draws" : "Wipes");
    });

// The mouse draws; a modal dialog comes up over the board and its lift goes to the
// dialog. The stroke ends where the mouse last was, and the pen's stroke next is a
// stroke of its own.
TEST_F(ViewOnDesktop, AStrokeWhoseLiftADialogTookEndsAndThePenDrawsNext) {
    tools()->setTool(ToolMode::Pen);
    const int groups = scene()->groups().size();
    Mouse mouse;
    Pen pen;
    QPoint pointer = at(620, 100);
    ASSERT_TRUE(input(mouse, InputWatch::Press, pointer));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(input(mouse, InputWatch::Move, pointer += QPoint(0, 6)));
    {
        QDialog dialog(view->window());
        dialog.setModal(true);
        dialog.resize(200, 100);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        mouse.release(pointer);
        QTest::qWait(100);
    }
    EXPECT_EQ(scene()->groups().size(), groups + 1) << "the stroke did not end";
    EXPECT_FALSE(tools()->isBusy());

    QPoint penAt = at(700, 100);
    ASSERT_TRUE(input(pen, InputWatch::Press, penAt));
    for (int i = 0; i < 25; ++i) ASSERT_TRUE(input(pen, InputWatch::Move, penAt += QPoint(0, 4)));
    ASSERT_TRUE(input(pen, InputWatch::Release, penAt));
    std::string missing;
    EXPECT_TRUE(settles([&](const ScreenImage& s) {
        missing.clear();
        for (int y = 110; y <= 190; y += 10) {
            bool ink = false;
            for (int d = -3; d <= 3; ++d) ink = ink || isInk(s.at(at(700 + d, y).x(), at(700, y).y()));
            if (!ink) missing += " " + std::to_string(y);
        }
        return missing.empty();
    })) << "no ink of the pen's stroke at y" << missing;
    EXPECT_EQ(scene()->groups().size(), groups + 2);
    EXPECT_FALSE(tools()->isBusy());
    if (HasFailure()) shot.savePpm(testsupport::outputDir() + "/dialog_failure.ppm");
}

// The pen's lift after Qt's cursor went elsewhere since its last motion (the
// mouse moved over the page, or the pen lifted at a point of its own): Qt first
// sends a move to the lift's point, then the release; the stroke ends there, and
// the page takes a finger's stroke next, once the pen has been away long enough
// for a touch to be no palm.
TEST_F(ViewOnDesktop, ThePensLiftEndsItsStrokeWhereverTheMouseWent) {
    tools()->setTool(ToolMode::Pen);
    Mouse mouse;
    ASSERT_TRUE(mouse.input_.ok());
    for (const bool mouseMoves : {true, false}) {
        SCOPED_TRACE(mouseMoves ? "the mouse moved over the page" : "the pen lifted at a point of its own");
        const int x = mouseMoves ? 620 : 700;
        const int groups = scene()->groups().size();
        mouse.move(QPoint(5, 5));  // (off the page)
        Pen pen;
        QPoint pointer = at(x, 100);
        ASSERT_TRUE(input(pen, InputWatch::Press, pointer));
        for (int i = 0; i < 25; ++i) ASSERT_TRUE(input(pen, InputWatch::Move, pointer += QPoint(0, 4)));
        if (mouseMoves) {
            ASSERT_TRUE(input(mouse, InputWatch::Move, at(300, 500)));
        } else {
            pointer += QPoint(0, 4);
        }
        ASSERT_TRUE(input(pen, InputWatch::Release, pointer));
        EXPECT_FALSE(tools()->isBusy()) << "the stroke did not end";
        EXPECT_EQ(scene()->groups().size(), groups + 1);

        QTest::qWait(PointerGuard::kPalmMs + 200);
        Finger finger(view->window());
        QPoint touch = at(x + 40, 100);
        ASSERT_TRUE(input(finger, InputWatch::Press, touch));
        for (int i = 0; i < 25; ++i) ASSERT_TRUE(input(finger, InputWatch::Move, touch += QPoint(0, 4)));
        ASSERT_TRUE(input(finger, InputWatch::Release, touch));
        std::string wrong;
        EXPECT_TRUE(settles([&](const ScreenImage& s) {
            wrong.clear();
            for (int y = 108; y <= 192; y += 4) {
                for (const int column : {x, x + 40}) {
                    if (column == x && y > pointer.y() - at(0, 0).y() - 8) continue;  // (past the lift)
                    bool ink = false;
                    for (int d = -3; d <= 3; ++d) ink = ink || isInk(s.at(at(column + d, y).x(), at(column, y).y()));
                    if (!ink) wrong += " " + std::to_string(column) + "," + std::to_string(y);
                }
            }
            return wrong.empty();
        })) << "no ink at" << wrong << " (the pen's stroke down x " << x << ", the finger's down x " << x + 40 << ")";
        EXPECT_EQ(scene()->groups().size(), groups + 2);
        EXPECT_FALSE(tools()->isBusy());
        if (HasFailure()) shot.savePpm(testsupport::outputDir() + "/pen_lift_failure.ppm");
    }
}

// Drags with the select tool, a 40-px first motion and then 2-px steps: the
// selection frame, and a stroke pressed where it lies, move the strokes by the
// drag exactly.
TEST_F(ViewOnDesktop, DragsWithTheSelectToolMoveTheStrokesByTheDragExactly) {
    Mouse mouse;
    ASSERT_TRUE(mouse.input_.ok());
    const ScreenRect page{at(0, 0).x(), at(0, 0).y(), view->viewport()->width(), view->viewport()->height()};
    const auto inkBounds = [&](const ScreenImage& s) {
        const ScreenRect r = s.bounds(0xff0000, page, 60);
        return QRect(r.x, r.y, r.width, r.height);
    };
    for (const char* what : {"the selection frame", "a stroke"}) {
        SCOPED_TRACE(what);
        tools()->setTool(ToolMode::Pen);
        QRect before;
        ASSERT_TRUE(settles([&](const ScreenImage& s) { return !(before = inkBounds(s)).isEmpty(); }));
        tools()->setTool(ToolMode::Select);
        if (std::string(what) == "the selection frame") scene()->sceneTools()->transformController()->selectGroups({band});

        QPoint pointer = before.center();
        ASSERT_TRUE(input(mouse, InputWatch::Press, pointer));
        for (int step = 0; step <= 10; ++step) {
            pointer += step == 0 ? QPoint(40, 20) : QPoint(2, 0);
            ASSERT_TRUE(input(mouse, InputWatch::Move, pointer));
        }
        ASSERT_TRUE(input(mouse, InputWatch::Release, pointer));
        tools()->setTool(ToolMode::Pen);  // (the frame hidden)
        const QRect expected = before.translated(60, 20);
        QRect after;
        EXPECT_TRUE(settles([&](const ScreenImage& s) { return (after = inkBounds(s)) == expected; }))
            << "the strokes moved by " << after.x() - before.x() << "," << after.y() - before.y()
            << " in a drag by 60,20, from " << before.width() << "x" << before.height() << " to " << after.width()
            << "x" << after.height();
        if (HasFailure()) shot.savePpm(testsupport::outputDir() + "/drag_failure.ppm");
    }
}

}  // namespace
