#include "apps/spotlight/src/spotlight/spotlight_main.h"

#include <unistd.h>

#include <QApplication>
#include <QPointer>
#include <memory>

#include "apps/spotlight/skinwin/paint_manager.h"
#include "apps/spotlight/src/spotlight/mq/ipc_msg_handler.h"
#include "apps/spotlight/src/spotlight/tool_wnd.h"
#include "common/desktop/cm_bitmap.h"
#include "common/qt/pointer_guard.h"
#include "logging/log_front.h"
#include "logging/log_stream.h"
#include "logging/log_writers.h"
#include "platform/named_lock.h"
#include "platform/paths.h"
#include "platform/process/process.h"
#include "platform/qt/draw_without_gl.h"
#include "platform/qt/fonts.h"
#include "platform/qt/quit_on_signals.h"
#include "platform/qt/screen_grabber.h"
#include "platform/registry.h"
#include "services/crash_dump.h"

namespace spotlight {

std::string joinCommandLine(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

void setHighDpiCompatFlag() {
  const std::string key = "Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";
  platform::RegistryKey::open(platform::RootKey::CurrentUser, key, true);
  auto layers = platform::RegistryKey::open(platform::RootKey::CurrentUser, key, false);
  if (!layers) return;
  layers->set_string(platform::program_path(), "~ HIGHDPIAWARE");
}

namespace {

// The screen read at the start serves the first show when it comes within this time
// (the start's show comes some 200 to 400 ms later); a later one reads it again.
constexpr int kGrabAheadFreshMs = 3000;

}  // namespace

int spotlightMain(int argc, char** argv) {
  // Held for the life of the process; the kernel drops it when the process ends.
  static std::unique_ptr<platform::NamedLock> instanceLock;
  // One focus tool per desktop session: another user's, another display's or another
  // bus's runs beside this one.
  instanceLock = std::make_unique<platform::NamedLock>(std::string(kSpotlightInstanceLock) + "_" +
                                                       platform::desktop_session_id());
  if (instanceLock->already_exists()) return 0;
  if (!instanceLock->held()) return -1;

  const std::string folder = platform::program_dir();
  if (::chdir(folder.c_str()) != 0) {
    // Relative files then land in the starting folder; the log still opens.
  }
  install_crash_handler_named(true, "spotlight");
  // The window, its bars and pictures scale themselves from the screen's DPI, also
  // when the toolbar that started it passed on a desktop's Qt scaling.
  cm_set_dpi_aware();
  setHighDpiCompatFlag();

  // Started to show at once (the toolbar's start): the screen is read now, beside the
  // start-up, for the window's first picture.
  const std::string commandLine = joinCommandLine(argc, argv);
  StartupArgs args;
  IPCMsgHandler::parseCommandLine(commandLine, args);
  std::unique_ptr<platform::ScreenGrabAhead> grabAhead;
  if (args.count("eBook")) {
    grabAhead = std::make_unique<platform::ScreenGrabAhead>(kGrabAheadFreshMs);
    platform::ScreenGrabber::install(grabAhead.get());
  }

  Log_Cfg_T config("./log/Orvo_VEXA_Spotlight.log", "Brimdal Logging File!", 0);
  config.set_level(15);
  log_open_file(config);
  LogSink::instance().setWideWriter(logWideWriter).setNarrowWriter(logNarrowWriter);
  LOGS_INFO << "Orvo_VEXA_Spotlight::Run!" << std::endl;

  // Widgets only: loading the GL driver (Mesa's software GL on a machine without a
  // GPU) would cost the start a few hundred milliseconds.
  platform::draw_without_gl();
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);  // the window hides between uses
  // A palm acts nowhere while the pen writes, and a tap never takes another pointer's stroke.
  PointerGuard::install();
  platform::substitute_cjk_fonts();
  platform::quit_on_termination_signals();
  skinwin::PaintManager::setResourcePath(QString::fromStdString(folder + "/skin/"));

  IPCMsgHandler& bus = IPCMsgHandler::instance();
  // Lives until the event loop has ended; then it goes with the notices still open.
  auto* window = new ToolWnd(&bus, folder);
  int result = 0;
  if (window->create()) {
    bus.setAfterInit([] { install_crash_handler_named(true, "spotlight"); });
    bus.init();
    bus.setWindow(&window->messageTarget(), commandLine);
    result = app.exec();
    window->closeMessageTarget();  // also after an end by signal
    bus.setWindow(nullptr, std::string());
  } else {
    LOGS_ERROR << "spotlightMain()----the focus window could not be made" << std::endl;
  }
  bus.fini();
  QList<QPointer<QWidget>> windows;
  for (QWidget* top : QApplication::topLevelWidgets()) windows << top;
  for (const QPointer<QWidget>& top : windows) delete top.data();  // a parent takes its children along
  platform::ScreenGrabber::install(nullptr);
  LOGS_INFO << "Orvo_VEXA_Spotlight::Exit! " << result << std::endl;
  return 0;
}

}  // namespace spotlight
