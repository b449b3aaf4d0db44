// Shows the focus tool's notices one after another over a full-screen skin window, for
// a person or a test to look at:
//   spotlight-gallery --skin DIR --out DIR [--hold MS]
// Scenes: toast-success, toast-error, toast-info, msgbox. For each it prints the
// scene's name on a line once it is on the screen, keeps it there for the hold time
// (default 800 ms), writes a picture of the whole screen to OUT/<scene>.png and goes
// on. Exit status 0 when every scene was shown and saved.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <vector>

#include "apps/spotlight/skinwin/skin_window.h"
#include "apps/spotlight/src/spotlight/msg_box.h"
#include "apps/spotlight/src/spotlight/toast.h"
#include "platform/qt/dpi_awareness.h"
#include "platform/qt/fonts.h"
#include "platform/qt/screen_grabber.h"

namespace {

// A full-screen window with a plain skin, as the focus window covers the screen.
class Backdrop : public skinwin::SkinWindow {
 public:
  explicit Backdrop(QString skin) : skin_(std::move(skin)) {}
  QString GetWindowClassName() const override { return QStringLiteral("GalleryBackdrop"); }
  QString GetSkinFile() const override { return skin_; }

 private:
  QString skin_;
};

void waitMs(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
  platform::make_dpi_aware();
  QApplication app(argc, argv);
  QString skinDir, outDir;
  int hold = 800;
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == QLatin1String("--skin"))
      skinDir = args[i + 1];
    else if (args[i] == QLatin1String("--out"))
      outDir = args[i + 1];
    else if (args[i] == QLatin1String("--hold"))
      hold = args[i + 1].toInt();
  }
  if (skinDir.isEmpty() || outDir.isEmpty()) {
    std::fprintf(stderr, "usage: spotlight-gallery --skin DIR --out DIR [--hold MS]\n");
    return 2;
  }
  platform::substitute_cjk_fonts();
  skinwin::PaintManager::setResourcePath(skinDir);
  QDir().mkpath(outDir);

  const QString backdropSkin = QDir(outDir).filePath(QStringLiteral("backdrop.xml"));
  QFile skin(backdropSkin);
  if (!skin.open(QIODevice::WriteOnly)) return 1;
  skin.write("<Window size=\"800,600\"><Control bkcolor=\"#FF2E5E8C\"/></Window>\n");
  skin.close();

  Backdrop backdrop(backdropSkin);
  skinwin::CreateParams params;
  params.title = QStringLiteral("gallery");
  if (!backdrop.Create(params)) return 1;
  backdrop.SetFullScreen(true);
  backdrop.ShowWindow(true, true);
  backdrop.BringToFront();
  waitMs(400);

  int failures = 0;
  auto scene = [&](const char* name) {
    std::printf("%s\n", name);
    std::fflush(stdout);
    waitMs(hold);
    const QImage shot = platform::ScreenGrabber::instance()->grab();
    if (shot.isNull() || !shot.save(QDir(outDir).filePath(QString::fromLatin1(name) + ".png")))
      ++failures;
  };
  const struct {
    const char* name;
    const char* text;
    int icon;
  } toasts[] = {{"toast-success", "截图已保存至桌面", 0},
                {"toast-error", "截图保存失败", 3},
                {"toast-info", "请先登录！", 1}};
  for (const auto& t : toasts) {
    auto* toast = new spotlight::CToast(t.text, 60000, 320, t.icon);
    if (!toast->create(&backdrop)) return 1;
    toast->show();
    waitMs(300);
    scene(t.name);
    toast->close(1);
  }

  QTimer::singleShot(300, &app, [&] {
    scene("msgbox");
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<spotlight::CMsgBox*>(w)) box->Close(1);
  });
  const int result = spotlight::CMsgBox::run(&backdrop, QStringLiteral("您当前未开始上课，互动相关功能"),
                                             QStringLiteral("暂不可用。"), QStringLiteral("确定"),
                                             QString(), true, false);
  if (result != 1) ++failures;
  return failures ? 1 : 0;
}
