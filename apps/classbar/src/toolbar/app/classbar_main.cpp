#include "apps/classbar/src/toolbar/app/classbar_main.h"

#include <QApplication>

#include <unistd.h>

#include <memory>

#include "logging/log_writers.h"
#include "apps/classbar/src/toolbar/ipc/mq/mq_client_manager.h"
#include "apps/classbar/src/toolbar/qml/qml_controller.h"
#include "apps/classbar/src/toolbar/store/config_manager.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"
#include "common/qt/pointer_guard.h"
#include "logging/log_front.h"
#include "logging/log_stream.h"
#include "platform/named_lock.h"
#include "platform/paths.h"
#include "platform/qt/dpi_awareness.h"
#include "platform/qt/draw_without_gl.h"
#include "platform/qt/fonts.h"
#include "platform/qt/prompt_paint.h"
#include "platform/qt/quit_on_signals.h"
#include "platform/x11/global_shortcut.h"
#include "services/crash_dump.h"

bool startDesktopShortcut(platform::GlobalShortcut& shortcut) {
  const bool started = shortcut.start("Super+D", [] {
    // On the shortcut's own thread: the desktop switch runs on the GUI thread.
    QMetaObject::invokeMethod(&WndController::instance(),
                              [] { WndController::instance().gotoDesktop(true); },
                              Qt::QueuedConnection);
  });
  if (!started)
    LOGS_ERROR << "classbarMain()----Super+D could not be taken, the desktop key stays the system's"
               << std::endl;
  return started;
}

int classbarMain(int argc, char** argv) {
  qputenv("QSG_INFO", "1");
  platform::paint_promptly();
  // The strip, its dialogs and the overlay scale themselves from the screen's DPI.
  platform::make_dpi_aware();
  // The page draws with Qt Quick's software renderer (QmlController) and the overlay
  // with QPainter: nothing needs GL unless the environment asks the page for it.
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || qgetenv("QT_QUICK_BACKEND") == "software")
    platform::draw_without_gl();

  // Held for the life of the process; the kernel drops it when the process ends.
  static std::unique_ptr<platform::NamedLock> instanceLock;
  instanceLock = std::make_unique<platform::NamedLock>(kToolbarInstanceLock);
  if (!instanceLock->held()) {
    if (instanceLock->already_exists()) platform::say_already_running("classbar", *instanceLock);
    return 0;
  }

  const std::string folder = platform::program_dir();
  if (::chdir(folder.c_str()) != 0) {
    // Relative files then land in the starting folder; the log still opens.
  }
  install_crash_handler_named(true, "classbar");

  Log_Cfg_T config("./log/Orvo_VEXA_Toolbar.log", "Brimdal Logging File!", 0);
  config.set_level(15);
  log_open_file(config);
  LogSink::instance().setWideWriter(logWideWriter).setNarrowWriter(logNarrowWriter);
  LOGS_INFO << "Orvo_VEXA_Toolbar::Run!" << std::endl;

  QApplication app(argc, argv);
  // A palm acts nowhere while the pen writes, and a tap never takes another pointer's stroke.
  PointerGuard::install();
  platform::substitute_cjk_fonts();
  static std::unique_ptr<platform::GlobalShortcut> desktopShortcut = platform::make_x11_global_shortcut();
  startDesktopShortcut(*desktopShortcut);
  platform::quit_on_termination_signals();
  ConfigManager::instance().handleConfig();
  WndController::instance().init(&app);
  MqClientManager::instance().setAfterInit([] { install_crash_handler_named(true, "classbar"); });
  MqClientManager::instance().connect();
  const int result = app.exec();
  desktopShortcut->stop();
  MqClientManager::instance().shutdown();
  WndController::instance().setRootObject(nullptr);
  QmlController::instance().releaseEngine();
  return result;
}

int classbarOneShot(int argc, char** argv, const char* configPath, int waitMs) {
  std::unique_ptr<QApplication> ownApp;
  if (!QCoreApplication::instance()) {
    platform::make_dpi_aware();
    ownApp = std::make_unique<QApplication>(argc, argv);
  }
  ConfigManager::instance().handleConfig();
  MqClientManager& mq = MqClientManager::instance();
  mq.connect(configPath ? std::string(configPath) : MqClientManager::defaultConfigPath());
  int result = 1;
  if (mq.waitConnected(waitMs)) {
    const std::string clear = MqClientManager::businessMsg("toolbar", "{\"directives\":\"clear\",\"arg\":{}}");
    if (mq.publishNow(clear, kSharedTopic, 0) == 0) result = 0;
  }
  mq.shutdown();
  return result;
}

int classbarOneShotMain(int argc, char** argv) { return classbarOneShot(argc, argv, nullptr, 5000); }
