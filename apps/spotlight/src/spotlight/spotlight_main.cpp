#include "apps/spotlight/src/spotlight/spotlight_main.h"

#include <unistd.h>

#include <QApplication>
#include <QPointer>
#include <memory>

#include "apps/spotlight/skinwin/paint_manager.h"
#include "apps/spotlight/src/spotlight/mq/ipc_msg_handler.h"
#include "apps/spotlight/src/spotlight/tool_wnd.h"
#include "logging/log_front.h"
#include "logging/log_stream.h"
#include "logging/log_writers.h"
#include "platform/named_lock.h"
#include "platform/paths.h"
#include "platform/qt/fonts.h"
#include "platform/qt/quit_on_signals.h"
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

int spotlightMain(int argc, char** argv) {
  // Held for the life of the process; the kernel drops it when the process ends.
  static std::unique_ptr<platform::NamedLock> instanceLock;
  instanceLock = std::make_unique<platform::NamedLock>(kSpotlightInstanceLock);
  if (instanceLock->already_exists()) return 0;
  if (!instanceLock->held()) return -1;

  const std::string folder = platform::program_dir();
  if (::chdir(folder.c_str()) != 0) {
    // Relative files then land in the starting folder; the log still opens.
  }
  install_crash_handler_named(true, "spotlight");
  setHighDpiCompatFlag();

  Log_Cfg_T config("./log/Orvo_VEXA_Spotlight.log", "Brimdal Logging File!", 0);
  config.set_level(15);
  log_open_file(config);
  LogSink::instance().setWideWriter(logWideWriter).setNarrowWriter(logNarrowWriter);
  LOGS_INFO << "Orvo_VEXA_Spotlight::Run!" << std::endl;

  const std::string commandLine = joinCommandLine(argc, argv);
  QApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);  // the window hides between uses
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
  LOGS_INFO << "Orvo_VEXA_Spotlight::Exit! " << result << std::endl;
  return 0;
}

}  // namespace spotlight
