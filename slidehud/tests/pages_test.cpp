// The four overlay windows with their pages, offscreen with the software renderer.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "slidehud/overlay_windows.h"
#include "slidehud/thumbnails.h"
#include "slidehud/tests/qt_test_support.h"
#include "testsupport/sanitizer_build.h"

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

// The file a thumbnail entry shows, as its image source names it.
std::string fileShown(QQuickItem* thumbnail) {
  const QString source = thumbnail->property("source").toUrl().toString();
  const QString prefix = QStringLiteral("image://thumbnail/");
  return source.startsWith(prefix) ? ThumbnailProvider::fileOf(source.mid(prefix.size())) : std::string();
}

TEST_F(Pages, ThumbnailSourcesNameTheFileAsItStandsWithANewSerialEachTime) {
  const struct {
    const char* path;
    const char* file;
  } cases[] = {
      {"/tmp/PPTAddin/3.png", "/tmp/PPTAddin/3.png"},
      {"relative/3.png", "/relative/3.png"},  // from the root, as its file URL was
      {"/tmp/缩略图 #2 %41?.png", "/tmp/缩略图 #2 %41?.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const QString first = ThumbnailProvider::source(c.path), second = ThumbnailProvider::source(c.path);
    EXPECT_NE(first, second);
    for (const QString& source : {first, second}) {
      const QUrl url(source);
      ASSERT_TRUE(url.isValid()) << source.toStdString();
      EXPECT_EQ(url.scheme(), "image");
      EXPECT_EQ(url.host(), "thumbnail");
      EXPECT_EQ(ThumbnailProvider::fileOf(url.path().mid(1)), c.file);
    }
  }
  for (const char* id : {"", "12", "x/2f", "1/2", "1/2F", "1/zz", "/2f"}) EXPECT_EQ(ThumbnailProvider::fileOf(id), "") << id;
}

// What the provider hands Qt Quick for a file: a picture within the bounds (scaled
// down into the box), or the fault, at once for anything that is not a regular file.
TEST_F(Pages, TheThumbnailProviderReadsOnlyBoundedPicturesInRegularFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto path = [&dir](const char* name) { return dir.filePath(name).toStdString(); };
  QImage small(40, 30, QImage::Format_RGB32);
  small.fill(Qt::red);
  ASSERT_TRUE(small.save(dir.filePath("small.png")));
  QImage wide(2000, 1000, QImage::Format_RGB32);
  wide.fill(Qt::blue);
  ASSERT_TRUE(wide.save(dir.filePath("wide.png")));
  ASSERT_EQ(mkfifo(path("fifo.png").c_str(), 0600), 0);
  {
    std::ofstream(path("text.png")) << "not a picture";
    std::ofstream huge(path("huge.png"));
    huge.seekp(kMaxThumbnailBytes);
    huge.put('x');
    // a bitmap header that claims 16000 x 16000 pixels (1 GB decoded)
    unsigned char bmp[54] = {'B', 'M'};
    const auto put32 = [&bmp](int at, uint32_t v) {
      for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    put32(10, 54);
    put32(14, 40);
    put32(18, 16000);
    put32(22, 16000);
    bmp[26] = 1;
    bmp[28] = 24;
    std::ofstream(path("giant.bmp"), std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
  }
  const struct {
    std::string file;
    QSize size;  // empty: refused with `fault`
    const char* fault;
  } cases[] = {
      {path("small.png"), QSize(40, 30), ""},
      {path("wide.png"), QSize(640, 320), ""},
      {path("fifo.png"), QSize(), "not a regular file"},
      {"/dev/zero", QSize(), "not a regular file"},
      {dir.path().toStdString(), QSize(), "not a regular file"},
      {path("missing.png"), QSize(), "cannot be opened: ENOENT"},
      {path("huge.png"), QSize(), "larger than 16777216 bytes"},
      {path("text.png"), QSize(), "not a picture"},
      {path("giant.bmp"), QSize(), "a picture of 16000x16000 pixels, more than 4096 on a side"},
  };
  ThumbnailProvider provider;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QString source = ThumbnailProvider::source(c.file);
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QQuickImageResponse> response(
        provider.requestImageResponse(source.mid(QStringLiteral("image://thumbnail/").size()), QSize()));
    EXPECT_LT(clock.elapsed(), 50 * testsupport::kSanitizerSlowdown) << "the file is read on another thread";
    QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
    ASSERT_TRUE(finished.wait(3000));
    EXPECT_EQ(response->errorString().toStdString(), c.fault);
    std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
    EXPECT_EQ(texture ? texture->image().size() : QSize(), c.size);
  }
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
  EXPECT_EQ(fileShown(thumbnail), file.toStdString());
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
