// The focus tool's costs at 3840x2160, offscreen (QT_QPA_PLATFORM=offscreen is set
// here), each the median of its rounds, with a baseline measured in the same run:
// 1. the skin layer: a full paint of a window with a background picture and four
//    translucent panels, against QPainter drawing the same by hand; the relayout
//    after one fixed-position change;
// 2. the focus window (the shipped skin, a fake screen): show request to the first
//    painted frame (capture and BMP file included), the zoom (crop, scale, first
//    frame), and the repaint after one pointer move of a drag, against a repaint of
//    the same area without a change.
//
//   spotlight_bench [rounds]    (default 15)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "apps/spotlight/src/spotlight/focus_messages.h"
#include "apps/spotlight/src/spotlight/mq/bus_sender.h"
#include "apps/spotlight/src/spotlight/tool_wnd.h"
#include "common/desktop/cm_bitmap.h"
#include "common/qt/cm_qimage.h"
#include "platform/qt/display_info.h"
#include "platform/qt/dpi_awareness.h"
#include "platform/qt/screen_grabber.h"

namespace {

constexpr int kW = 3840;
constexpr int kH = 2160;

double medianMs(int rounds, const std::function<void()>& before, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    if (before) before();
    QElapsedTimer t;
    t.start();
    work();
    times.push_back(t.nsecsElapsed() / 1e6);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

QImage desktopPicture() {
  QImage image(kW, kH, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient g(0, 0, kW, kH);
  g.setColorAt(0, QColor(30, 90, 140));
  g.setColorAt(1, QColor(220, 230, 240));
  p.fillRect(image.rect(), g);
  return image;
}

class NullBus : public spotlight::BusSender {
 public:
  void sendToolbarDirective(int) override {}
  void datacollect(const std::string&, const std::string&) override {}
  void sendBusinessMsg(const std::string&, const std::string&) override {}
  void insertImageToBoard(const std::string&, int, int, int, int) override {}
  void sendQuestion(const std::string&, const std::string&, const std::string&) override {}
  void sharePicture(const std::string&) override {}
};


}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  platform::make_dpi_aware();
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
  QTemporaryDir dir;
  const QImage desktop = desktopPicture();

  // ---- 1. the skin layer ----
  desktop.save(dir.filePath("bk.png"));
  skinwin::PaintManager::setResourcePath(dir.path());
  skinwin::PaintManager pm;
  pm.loadSkin(QStringLiteral(
      "<Window size='3840,2160'><VerticalLayout><Control name='bk' bkimage='bk.png'/>"
      "<Control name='top' float='true' pos='0,0,3840,600' bkcolor='#C8000000'/>"
      "<Control name='left' float='true' pos='0,600,1200,1500' bkcolor='#C8000000'/>"
      "<Control name='right' float='true' pos='2600,600,3840,1500' bkcolor='#C8000000'/>"
      "<Control name='bottom' float='true' pos='0,1500,3840,2160' bkcolor='#C8000000'/>"
      "</VerticalLayout></Window>"));
  pm.layout(QSize(kW, kH));
  QImage target(kW, kH, QImage::Format_ARGB32_Premultiplied);
  const QImage* bk = pm.image("bk.png");
  // The two paints take turns, so that a slow spell of the machine falls on both.
  std::vector<double> hand, skin;
  for (int i = 0; i < rounds; ++i) {
    hand.push_back(medianMs(1, nullptr, [&] {
      QPainter p(&target);
      p.drawImage(target.rect(), *bk, bk->rect());
      for (const QRect& r : {QRect(0, 0, 3840, 600), QRect(0, 600, 1200, 900), QRect(2600, 600, 1240, 900),
                             QRect(0, 1500, 3840, 660)})
        p.fillRect(r, QColor(0, 0, 0, 200));
    }));
    skin.push_back(medianMs(1, nullptr, [&] {
      QPainter p(&target);
      pm.paint(p, target.rect());
    }));
  }
  std::sort(hand.begin(), hand.end());
  std::sort(skin.begin(), skin.end());
  const double handPaint = hand[hand.size() / 2];
  const double skinPaint = skin[skin.size() / 2];
  skinwin::Control* left = pm.findControl("left");
  int shift = 0;
  const double relayout = medianMs(rounds * 20, [&] { left->setFixedXY(QPoint(++shift % 50, 600)); },
                                   [&] { pm.layoutIfNeeded(QSize(kW, kH)); });
  std::printf("skin layer, 3840x2160, median of %d rounds:\n", rounds);
  std::printf("  full paint (background + 4 translucent panels)  %8.2f ms   by hand %8.2f ms   ratio %.2f\n",
              skinPaint, handPaint, skinPaint / handPaint);
  std::printf("  relayout after one fixed-position change        %8.2f us\n", relayout * 1000);

  // ---- 2. the focus window ----
  platform::FakeDisplayInfo display(QRect(0, 0, kW, kH));
  platform::DisplayInfo::install(&display);
  platform::FakeScreenGrabber grabber(desktop);
  platform::ScreenGrabber::install(&grabber);
  skinwin::PaintManager::setResourcePath(QStringLiteral(SPOTLIGHT_SKIN_DIR));
  const std::string programDir = dir.filePath("bin").toStdString();
  QDir().mkpath(QString::fromStdString(programDir));
  NullBus bus;
  spotlight::ToolWnd w(&bus, programDir);
  w.setQuit([] {});
  if (!w.create()) {
    std::fprintf(stderr, "the focus window's skin is missing under %s\n", SPOTLIGHT_SKIN_DIR);
    return 1;
  }

  // Every frame is painted into an image as the window paints itself (offscreen there
  // is no screen to wait for); the baseline is a frame of the shown window unchanged.
  QImage frame(kW, kH, QImage::Format_ARGB32_Premultiplied);
  auto paint = [&] { w.render(&frame); };
  auto send = [&](uint32_t msg, int x, int y) { w.SendMessage(msg, 1, skinwin::makePointParam(x, y)); };
  const double bmpOnly = medianMs(rounds, nullptr, [&] {
    cm_save_bitmap_file(cm_image_from_qimage(grabber.grab()), programDir + "/baseline.bmp");
  });
  const double show = medianMs(
      rounds, [&] { w.SendMessage(spotlight::kMsgHide); },
      [&] {
        w.SendMessage(spotlight::kMsgShow, 0);
        paint();
      });
  QApplication::processEvents();  // the first layout
  const double still = medianMs(rounds, nullptr, paint);

  // A rectangle, then one move of a drag of the whole rectangle per round.
  send(skinwin::WM_LBUTTONDOWN, 1000, 700);
  for (int i = 1; i <= 20; ++i) send(skinwin::WM_MOUSEMOVE, 1000 + 60 * i, 700 + 40 * i);
  send(skinwin::WM_LBUTTONUP, 2200, 1500);
  const spotlight::FocusRect placed = w.focusRect();
  send(skinwin::WM_LBUTTONDOWN, 1600, 1100);
  int step = 0;
  const double dragMove = medianMs(rounds * 4, nullptr, [&] {
    ++step;
    send(skinwin::WM_MOUSEMOVE, 1600 + (step % 40) * 5, 1100 + (step % 40) * 3);
    paint();
  });
  send(skinwin::WM_LBUTTONUP, 1600, 1100);

  int zooms = 0;
  const double zoom = medianMs(
      rounds, [&] { w.resetFocusView(false); },
      [&] {
        // The same rectangle each time: the reset clears it.
        send(skinwin::WM_LBUTTONDOWN, 1000, 700);
        for (int i = 1; i <= 20; ++i) send(skinwin::WM_MOUSEMOVE, 1000 + 60 * i, 700 + 40 * i);
        send(skinwin::WM_LBUTTONUP, 2200, 1500);
        w.zoomFocusRect();
        zooms += w.zoomed() ? 1 : 0;
        paint();
      });
  std::printf("focus window, 3840x2160, median of %d rounds (a frame of the unchanged window: %.2f ms):\n",
              rounds, still);
  std::printf("  show request to first painted frame             %8.2f ms   ratio %.2f   (capture BMP alone %.2f ms)\n",
              show, show / still, bmpOnly);
  std::printf("  zoom (draw the rectangle, crop, scale, frame)   %8.2f ms   ratio %.2f   (%d of %d zoomed)\n", zoom,
              zoom / still, zooms, rounds);
  std::printf("  one pointer move of a drag, repainted           %8.2f ms   ratio %.2f   (rectangle %dx%d)\n",
              dragMove, dragMove / still, placed.width(), placed.height());
  platform::ScreenGrabber::install(nullptr);
  platform::DisplayInfo::install(nullptr);
  return 0;
}
