// The page bar on a private X desktop (Xvfb, openbox): a click on the next-page
// button puts the next page on the screen before the list's picture of the
// page left, a page of 1,000 strokes, is made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QTest>

#include "apps/folioboard/src/folio_board.h"
#include "apps/folioboard/src/single_application.h"
#include "apps/folioboard/src/toolbar/right_tool_bar.h"
#include "apps/folioboard/src/toolbar/tests/toolbar_test_support.h"
#include "apps/folioboard/src/toolbar/text_button.h"
#include "apps/folioboard/tests/board_core.h"
#include "testsupport/child_process.h"
#include "testsupport/screen_probe.h"
#include "testsupport/x_session.h"

namespace {

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;

// The window's own pictures, and at the first one asked for, whether the
// screen already shows the next page (blue) at `probe`.
class WatchingFactory : public ViewThumbnailFactory {
 public:
    using ViewThumbnailFactory::ViewThumbnailFactory;
    QPixmap thumbnail(int page, const QSize& size) override {
        if (watching && !asked) {
            asked = true;
            QGuiApplication::sync();  // what the window sent is at the server
            nextPageShown = testsupport::waitUntil(
                [&] { return testsupport::grabScreen().near(probe.x(), probe.y(), kBlue, 8); }, 2000);
        }
        return ViewThumbnailFactory::thumbnail(page, size);
    }
    QPoint probe;
    bool watching = false;
    bool asked = false;
    bool nextPageShown = false;
};

TEST(PageBarOnDesktop, NextPageIsOnScreenBeforeAnyListPicture) {
    testsupport::XSession x;
    ASSERT_TRUE(x.start()) << x.error();
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ensureApplication();
    SingleApplication::registerMetaTypes();

    BoardCore core;
    auto window = std::make_unique<FolioBoard>(testScreen(), nullptr);
    window->createRightToolBar();
    window->createFirstScene();
    window->syncFirstPage();
    window->applyToolSettings();
    RightToolBar* bar = window->rightBar();
    // In place of the window's own source of pictures (the bar builds a list
    // of its own for it).
    WatchingFactory factory(testScreen());
    bar->setThumbnailFactory(&factory);

    GraphicsView* view = window->view();
    ToolState::instance()->setTool(ToolMode::Pen);
    GraphicsScene* first = view->graphicsScene();
    first->setBackgroundColor(Qt::red);
    for (int s = 0; s < 1000; ++s) {
        const QPointF from(40 + (s % 40) * 45, 300 + (s / 40) * 20);
        first->pressAt(from);
        first->moveAt(from + QPointF(10, 3));
        first->releaseAt(from + QPointF(20, 0));
    }
    ASSERT_EQ(first->groups().size(), 1000);
    QTest::mouseClick(bar->nextButton(), Qt::LeftButton);
    view->graphicsScene()->setBackgroundColor(Qt::blue);
    QTest::mouseClick(bar->previousButton(), Qt::LeftButton);
    ASSERT_EQ(view->graphicsScene(), first);

    window->show();
    factory.probe = view->mapToGlobal(QPoint(view->width() / 2, 100));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !bar->picturesPending() && testsupport::grabScreen().near(factory.probe.x(), factory.probe.y(), kRed, 8); },
        5000))
        << "page 1 shown";

    factory.watching = true;
    QTest::mouseClick(bar->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return factory.asked; }, 3000)) << "the picture of page 1 is made";
    EXPECT_TRUE(factory.nextPageShown) << "page 2 was on the screen before the list's picture of page 1 was made";

    window.reset();  // before the core it stands on
}

}  // namespace
