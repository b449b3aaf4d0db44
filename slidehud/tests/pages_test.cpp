// The four overlay windows with their pages, offscreen with the software renderer.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <string>
#include <thread>

#include "slidehud/overlay_windows.h"
#include "slidehud/tests/qt_test_support.h"

namespace slidehud {
namespace {

using slidehud_test::waitFor;

QQuickItem* findItem(QQuickItem* item, const QString& name) {
  if (!item) return nullptr;
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* found = findItem(child, name)) return found;
  return nullptr;
}

QPoint centreOf(QQuickItem* item) {
  return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

class Pages : public slidehud_test::QtTest {};

TEST_F(Pages, LoadWithTitlesAndNativeHandles) {
  GobackWindow goback(0, QString());
  ExchWindow exch(0, QString());
  PageCtlWindow pageCtl(0, QString());
  PreivewWindow preview(0, QString());
  const struct {
    OverlayWindow* window;
    const char* title;
  } windows[] = {{&goback, "Goback"}, {&exch, "Exch"}, {&pageCtl, "PageCtl"}, {&preview, "Preview"}};
  for (const auto& w : windows) {
    SCOPED_TRACE(w.title);
    ASSERT_NE(w.window->page(), nullptr);
    EXPECT_EQ(w.window->view().title(), QString(w.title));
    EXPECT_NE(w.window->hwnd(), WId(0));
    EXPECT_FALSE(w.window->isVisible());
    EXPECT_TRUE(w.window->view().flags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(w.window->view().flags() & Qt::BypassWindowManagerHint);
  }
  // the strip starts with page 1 of 10
  EXPECT_EQ(preview.page()->property("pageIndex").toInt(), 1);
  EXPECT_EQ(preview.page()->property("pageSize").toInt(), 10);
}

TEST_F(Pages, SignalsFromAnotherThreadReachThePagesOnTheGuiThread) {
  GobackWindow goback(0, QString());
  PageCtlWindow pageCtl(0, QString());
  PreivewWindow preview(0, QString());
  std::thread other([&] {
    Q_EMIT goback.onSetLeft(false);
    Q_EMIT goback.onSetRealSize(1.5);
    Q_EMIT pageCtl.onSetPageSize(12);
    Q_EMIT pageCtl.onSetPageIndex(3);
    pageCtl.SetPageOpenAsync(true);
    Q_EMIT pageCtl.onSetLeft(false);
    Q_EMIT preview.onSetPageSize(12);
    Q_EMIT preview.onSetPageIndex(4);
    Q_EMIT preview.onSetLeft(false);
  });
  other.join();
  // nothing ran on the other thread: the calls wait in the GUI thread's queue
  EXPECT_TRUE(goback.page()->property("bLeft").toBool());
  ASSERT_TRUE(waitFor([&] { return preview.page()->property("pageIndex").toInt() == 4; }));
  EXPECT_FALSE(goback.page()->property("bLeft").toBool());
  EXPECT_DOUBLE_EQ(goback.page()->property("bSize").toDouble(), 1.5);
  EXPECT_EQ(pageCtl.page()->property("allPage").toInt(), 12);
  EXPECT_EQ(pageCtl.page()->property("currentIndex").toInt(), 3);
  EXPECT_TRUE(pageCtl.page()->property("pageOpen").toBool());
  EXPECT_FALSE(pageCtl.page()->property("bLeft").toBool());
  EXPECT_EQ(preview.page()->property("pageSize").toInt(), 12);
  EXPECT_FALSE(preview.page()->property("bLeft").toBool());
}

TEST_F(Pages, ClicksComeBackAsTheWindowsSignals) {
  GobackWindow goback(0, QString());
  ExchWindow exch(0, QString());
  PageCtlWindow pageCtl(0, QString());
  PreivewWindow preview(0, QString());
  int gobacks = 0, exchs = 0, previous = 0, centre = 0, next = 0, page = 0;
  goback.sigClicked.connect([&] { ++gobacks; });
  exch.sigClicked.connect([&] { ++exchs; });
  pageCtl.sigPrevious.connect([&] { ++previous; });
  pageCtl.sigCenter.connect([&] { ++centre; });
  pageCtl.sigNext.connect([&] { ++next; });
  preview.sigPage.connect([&](int index) { page = index; });

  goback.showAt(0, 994, 94, 86);
  exch.showAt(94, 994, 86, 86);
  pageCtl.showAt(1674, 994, 246, 86);
  preview.placeAt(1674, 20, 246, 962);
  Q_EMIT preview.onShow();
  ASSERT_TRUE(waitFor([&] { return preview.isVisible() && goback.isVisible(); }));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview.view()));

  QTest::mouseClick(&goback.view(), Qt::LeftButton, {}, QPoint(47, 43));
  QTest::mouseClick(&exch.view(), Qt::LeftButton, {}, QPoint(43, 43));
  QTest::mouseClick(&pageCtl.view(), Qt::LeftButton, {},
                    centreOf(findItem(pageCtl.page(), "previousArea")));
  QTest::mouseClick(&pageCtl.view(), Qt::LeftButton, {},
                    centreOf(findItem(pageCtl.page(), "centreArea")));
  QTest::mouseClick(&pageCtl.view(), Qt::LeftButton, {},
                    centreOf(findItem(pageCtl.page(), "nextArea")));
  QQuickItem* second = nullptr;
  ASSERT_TRUE(waitFor([&] { return (second = findItem(preview.page(), "page2")) != nullptr; }));
  QTest::mouseClick(&preview.view(), Qt::LeftButton, {}, centreOf(second));

  EXPECT_EQ(gobacks, 1);
  EXPECT_EQ(exchs, 1);
  EXPECT_EQ(previous, 1);
  EXPECT_EQ(centre, 1);
  EXPECT_EQ(next, 1);
  EXPECT_TRUE(pageCtl.page()->property("pageOpen").toBool());  // the centre shows "open"
  EXPECT_EQ(page, 2);
  EXPECT_EQ(preview.page()->property("pageIndex").toInt(), 2);
}

TEST_F(Pages, APlaceOnlyShowMovesWithoutShowingAndTheNextShowShows) {
  ExchWindow exch(0, QString());
  PreivewWindow preview(0, QString());
  int shown = 0, hidden = 0;
  preview.sigShown.connect([&] { ++shown; });
  preview.sigHidden.connect([&] { ++hidden; });

  exch.setPlaceOnly(true);
  exch.showAt(10, 20, 86, 86);
  preview.setPlaceOnly(true);
  preview.placeAt(30, 40, 246, 500);
  QCoreApplication::processEvents();
  EXPECT_EQ(exch.view().geometry(), QRect(10, 20, 86, 86));
  EXPECT_EQ(preview.view().geometry(), QRect(30, 40, 246, 500));
  EXPECT_EQ(preview.page()->height(), 500);
  EXPECT_FALSE(exch.isVisible());

  // the strip's flag outlives placeAt: its next show only applies the geometry
  Q_EMIT preview.onShow();
  QCoreApplication::processEvents();
  EXPECT_FALSE(preview.isVisible());
  EXPECT_EQ(shown, 0);

  exch.showAt(11, 21, 86, 86);
  Q_EMIT preview.onShow();
  QCoreApplication::processEvents();
  EXPECT_TRUE(exch.isVisible());
  EXPECT_EQ(exch.view().geometry(), QRect(11, 21, 86, 86));
  EXPECT_TRUE(preview.isVisible());
  EXPECT_EQ(shown, 1);

  Q_EMIT preview.onHide();
  Q_EMIT preview.onHide();  // a strip that was not shown reports its hide all the same
  QCoreApplication::processEvents();
  EXPECT_FALSE(preview.isVisible());
  EXPECT_EQ(hidden, 2);
}

TEST_F(Pages, ThumbnailUrlsAreLocalUrls) {
  const struct {
    const char* path;
    const char* url;
  } cases[] = {
      {"/tmp/PPTAddin/3.png", "file:///tmp/PPTAddin/3.png"},
      {"C:\\Temp\\3.png", "file:///C:\\Temp\\3.png"},  // kept as it stands
      {"relative/3.png", "file:///relative/3.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(PreivewWindow::thumbnailUrl(c.path), QString(c.url)) << c.path;
  EXPECT_TRUE(QUrl(PreivewWindow::thumbnailUrl("/tmp/a b/3.png")).isLocalFile());
}

TEST_F(Pages, AnEarlyThumbnailIsShownOnceThePageCountIsSetAndAnUnchangedPathReloads) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath("page3.png");
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(file));

  PreivewWindow preview(0, QString());
  preview.placeAt(0, 20, 246, 962);
  Q_EMIT preview.onShow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview.view()));

  Q_EMIT preview.onSetPageSize(0);
  preview.setThumbnail(3, file.toStdString());
  Q_EMIT preview.onSetPageSize(5);

  QQuickItem* thumbnail = nullptr;
  ASSERT_TRUE(waitFor([&] {
    thumbnail = findItem(findItem(preview.page(), "page3"), "thumbnail");
    return thumbnail && thumbnail->property("status").toInt() == 1;  // Image.Ready
  }));
  EXPECT_EQ(thumbnail->property("source").toUrl(), QUrl::fromLocalFile(file));
  EXPECT_EQ(thumbnail->property("sourceSize").toSize(), QSize(40, 30));

  // the add-in rewrites the same file: the same path loads the new picture
  QImage second(60, 20, QImage::Format_RGB32);
  second.fill(Qt::blue);
  ASSERT_TRUE(second.save(file));
  preview.setThumbnail(3, file.toStdString());
  EXPECT_TRUE(waitFor([&] {
    thumbnail = findItem(findItem(preview.page(), "page3"), "thumbnail");
    return thumbnail && thumbnail->property("sourceSize").toSize() == QSize(60, 20);
  }));
  // other entries stay empty
  QQuickItem* first = findItem(findItem(preview.page(), "page1"), "thumbnail");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->property("source").toUrl().isEmpty());
}

int entriesBuilt(QQuickItem* item) {
  if (!item) return 0;
  int n = item->objectName().startsWith("page") && item->objectName() != "pageList" &&
          item->objectName() != "pageArea";
  for (QQuickItem* child : item->childItems()) n += entriesBuilt(child);
  return n;
}

// This process's resident memory in kB.
long rssKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

TEST_F(Pages, TheStripBuildsOnlyTheEntriesInViewWhateverThePageCount) {
  PreivewWindow preview(0, QString());
  preview.placeAt(0, 20, 246, 962);
  Q_EMIT preview.onShow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview.view()));
  int page = 0;
  preview.sigPage.connect([&](int index) { page = index; });
  Q_EMIT preview.onSetPageSize(10);
  QTest::qWait(50);
  const long before = rssKb();

  // far more pages than the link lets through: the strip itself stays flat
  Q_EMIT preview.onSetPageSize(2000000);
  Q_EMIT preview.onSetPageIndex(1999999);
  Q_EMIT preview.flushPageImmediately();
  QQuickItem* current = nullptr;
  ASSERT_TRUE(waitFor([&] { return (current = findItem(preview.page(), "page1999999")) != nullptr; }));
  QTest::qWait(50);
  EXPECT_LT(rssKb() - before, 20 * 1024);
  EXPECT_LE(entriesBuilt(preview.page()), 20);  // about eight fit in 962 pixels
  EXPECT_EQ(findItem(preview.page(), "page1"), nullptr);
  QTest::mouseClick(&preview.view(), Qt::LeftButton, {}, centreOf(current));
  EXPECT_EQ(page, 1999999);
}

TEST_F(Pages, AnArmedPageFadesAfterThreeSecondsAndThePointerWakesIt) {
  GobackWindow armed(0, QString());
  ExchWindow idle(0, QString());
  QSignalSpy faded(&armed, &OverlayWindow::bgHided);
  QSignalSpy woke(&armed, &OverlayWindow::bgShowd);
  armed.showAt(0, 994, 94, 86);
  idle.showAt(94, 994, 86, 86);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&armed.view()));

  QElapsedTimer clock;
  clock.start();
  Q_EMIT armed.bgSetOpc();
  ASSERT_TRUE(waitFor([&] { return faded.count() == 1; }, 4000));
  EXPECT_GE(clock.elapsed(), 2900);
  ASSERT_TRUE(waitFor([&] { return armed.page()->opacity() <= 0.401; }, 1300));
  EXPECT_LE(clock.elapsed(), 4300);
  EXPECT_DOUBLE_EQ(idle.page()->opacity(), 1.0);  // shown without being armed

  QTest::mouseMove(&armed.view(), QPoint(40, 40));
  QTest::mouseMove(&armed.view(), QPoint(45, 42));
  ASSERT_TRUE(waitFor([&] { return woke.count() >= 1; }));
  EXPECT_DOUBLE_EQ(armed.page()->opacity(), 1.0);

  // relayed from another window: setBgHide fades at once, setBgShow wakes
  Q_EMIT idle.setBgHide();
  EXPECT_TRUE(waitFor([&] { return idle.page()->opacity() <= 0.401; }, 1500));
  Q_EMIT idle.setBgShow();
  EXPECT_DOUBLE_EQ(idle.page()->opacity(), 1.0);
}

}  // namespace
}  // namespace slidehud
