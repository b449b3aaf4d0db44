// folioboard: the full-screen whiteboard. One instance per user; a second start
// brings the running board to the front. The bus comes up on its own thread while
// the window is built; the board ends on the home application's logout or exit,
// on SIGINT/SIGTERM (status 0), on a change of the screen size, or with status 1
// when the bus cannot start.
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include <QWidget>

#include "apps/boardshell/app_exit.h"
#include "apps/boardshell/async_init_mq.h"
#include "apps/boardshell/mq_manager.h"
#include "apps/boardshell/screen_metrics.h"
#include "apps/folioboard/src/board_services.h"
#include "apps/folioboard/src/folio_board.h"
#include "apps/folioboard/src/single_application.h"
#include "apps/folioboard/src/theme.h"
#include "board/canvas/canvas_manager.h"
#include "board/canvas/ink_data_settings.h"
#include "board/canvas/ink_engine.h"
#include "common/qt/pointer_guard.h"
#include "logging/clog.h"
#include "logging/log_stream.h"
#include "platform/paths.h"
#include "platform/qt/display_info.h"
#include "platform/qt/dpi_awareness.h"
#include "platform/qt/fonts.h"
#include "platform/qt/large_image.h"
#include "platform/qt/prompt_paint.h"
#include "platform/qt/quit_on_signals.h"
#include "services/crash_dump.h"

namespace {

long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (::chdir(platform::program_dir().c_str()) != 0)
        std::perror("folioboard: cannot enter the program folder");
    gLog.debug("folioBoard main start %lld", nowMs());
    // What the shared libraries log (a path operation left undone) goes to gLog.
    LogSink::instance().setNarrowWriter(gLogLine);

    if (SingleApplication::handOverToRunningInstance(argc, argv))
        return 0;
    platform::paint_promptly();
    platform::make_dpi_aware();  // the board scales itself from the screen's DPI
    platform::keep_large_blocks();
    SingleApplication app(argc, argv);
    SingleApplication::registerMetaTypes();
    if (app.isRunning())
        return 0;
    // A palm acts nowhere while the pen writes, and a tap never takes another pointer's stroke.
    PointerGuard::install();

    appProcessName = "folioboard";
    install_crash_handler(true);
    platform::substitute_cjk_fonts();
    platform::quit_on_termination_signals([] { requestAppExit(0); });

    // The drawing core's seams, before the first page exists.
    BoardServices services;
    setWhiteboardServices(&services);
    routeInkEngineLog();
    InkEngine::initialize("log_level=0");
    setCollectorPrefix("FolioBoard");
    platform::DisplayInfo* display = platform::DisplayInfo::instance();
    const QRect screen = display->geometry();
    const QSizeF mm = display->physicalSizeMm();
    setInkDataScreen(InkScreenSize{screen.width(), screen.height(), static_cast<float>(mm.width()),
                                   static_cast<float>(mm.height())});

    AsyncInitMQ busStart("folio_config.xml", &app);
    busStart.setAfterInit([] { install_crash_handler(true); });
    busStart.start(QThread::InheritPriority);

    setScreenRect(screen);
    ScreenMetrics::process();
    GTopic::White theme;
    GTopic::setCurrent(&theme);
    app.quitOnScreenResize(display, screen);
    gLog.debug("folioBoard init %lld", nowMs());

    QWidget owner;
    int result = 0;
    {
        FolioBoard window(screen, &owner);
        window.setAnimated(false);
        window.setAppName(QStringLiteral("folioboard"));
        app.setStandalone(false);
        window.dropIn();
        QCoreApplication::processEvents();
        gLog.debug("folioBoard init end %lld", nowMs());
        window.createLeftToolBar();
        window.createRightToolBar();
        window.createAIToolBar();
        // Stand-alone, the board has its own bar and ignores the classroom
        // toolbar's state; start-up never turns it on.
        if (app.standalone())
            window.createToolBar();

        window.createFirstScene();
        window.syncFirstPage();
        app.setMainWindow(&window);
        if (app.standalone())
            window.applyToolSettings();
        else
            app.subscribeToolbarState();

        result = runEventLoop();

        // Leave the bus before the window goes: no message reaches the handler
        // afterwards, and the bus threads end before main returns.
        MQManager* mq = MQManager::instance();
        mq->setConnectHook({});
        mq->setMessageCallback({});
        busStart.wait();
        mq->setMessageCallback({});
        mq->shutdown();
    }
    GTopic::setCurrent(nullptr);
    setWhiteboardServices(nullptr);
    return result;
}
