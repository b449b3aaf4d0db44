// overlayboard: the floating writing board. Started by the toolbar with the id of
// its drawing window as the first argument (the board's owner); one instance per
// user, a second start ends with 0 at once. Ends on Escape, on the home
// application's logout or exit, on SIGINT/SIGTERM, when the screen size changes
// (all with 0), or with 1 when the bus cannot start.
#include <unistd.h>

#include <cstdio>

#include <QCoreApplication>

#include "apps/boardshell/app_exit.h"
#include "apps/boardshell/async_init_mq.h"
#include "apps/boardshell/mq_manager.h"
#include "apps/boardshell/screen_metrics.h"
#include "apps/overlayboard/src/simple_board.h"
#include "apps/overlayboard/src/single_application.h"
#include "board/canvas/ink_data_settings.h"
#include "board/canvas/ink_engine.h"
#include "common/qt/pointer_guard.h"
#include "logging/clog.h"
#include "logging/log_stream.h"
#include "platform/paths.h"
#include "platform/qt/display_info.h"
#include "platform/qt/dpi_awareness.h"
#include "platform/qt/fonts.h"
#include "platform/qt/prompt_paint.h"
#include "platform/qt/quit_on_signals.h"
#include "services/crash_dump.h"

int main(int argc, char** argv) {
    if (SingleApplication::handOverToRunningInstance(argc, argv))
        return 0;
    platform::paint_promptly();
    // The board scales itself from the screen's DPI, also when the toolbar that
    // started it passed on a desktop's Qt scaling.
    platform::make_dpi_aware();
    SingleApplication app(argc, argv);
    if (app.isRunning())
        return 0;
    // A palm acts nowhere while the pen writes, and a tap never takes another pointer's stroke.
    PointerGuard::install();

    appProcessName = "overlayboard";
    // What the shared libraries log (a path operation left undone) goes to gLog.
    LogSink::instance().setNarrowWriter(gLogLine);
    install_crash_handler(true);
    platform::substitute_cjk_fonts();
    platform::quit_on_termination_signals([] { requestAppExit(0); });

    AsyncInitMQ busStart("config.xml", &app);
    busStart.setAfterInit([] { install_crash_handler(true); });
    busStart.start(QThread::InheritPriority);

    if (::chdir(platform::program_dir().c_str()) != 0)
        std::perror("overlayboard: cannot enter the program folder");
    const unsigned long owner = ownerFromArguments(argc, argv);

    platform::DisplayInfo* display = platform::DisplayInfo::instance();
    const QRect screen = display->geometry();
    const QSizeF mm = display->physicalSizeMm();
    setInkDataScreen(InkScreenSize{screen.width(), screen.height(), static_cast<float>(mm.width()),
                                   static_cast<float>(mm.height())});
    InkEngine::initialize("log_level=0");
    setScreenRect(screen);
    ScreenMetrics::process();
    app.quitOnScreenResize();

    BoardPlacement placement;
    placement.availableRect = display->availableGeometry();
    placement.side = 1;
    // The reserved height is then the toolbar's full height, and a collapsed
    // board keeps its side tab on screen at the right edge.
    placement.outerRectB = placement.availableRect;
    placement.outerRectC = placement.availableRect;
    placement.application = &app;

    int result = 0;
    {
        simpleBoard window(placement);
        window.setOwnerWindow(owner);
        window.show();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        app.setMainWindow(&window);
        window.createScene();
        window.initPen();
        MQManager::instance()->getPersistentTopicMsgs("toolbar-state-persistent");

        result = runEventLoop();

        // Leave the bus before the window goes.
        MQManager* mq = MQManager::instance();
        mq->setMessageCallback({});
        busStart.wait();
        mq->setMessageCallback({});
        mq->shutdown();
        app.setMainWindow(nullptr);
    }
    return result;
}
