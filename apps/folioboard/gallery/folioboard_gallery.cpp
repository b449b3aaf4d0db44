// folioboard_gallery: a test-only program that shows the whiteboard's main
// window in one named state, over the real drawing core, to look at by hand
// or to save as a screenshot.
//
//   folioboard_gallery STATE [--screenshot out.png]
//
// States: board (the window with its bars), page-list (five pages with ink,
// page 3 shown, the page list slid in), ai-bar (after the login), page-limit
// (20 of 20 pages: the next button greyed out). --screenshot saves the window
// as a PNG picture and quits.
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include "apps/boardshell/screen_metrics.h"
#include "apps/folioboard/src/folio_board.h"
#include "apps/folioboard/src/theme.h"
#include "apps/folioboard/src/toolbar/right_tool_bar.h"
#include "apps/folioboard/src/toolbar/text_button.h"
#include "board/canvas/canvas_facade.h"
#include "board/canvas/collector.h"
#include "board/scene/board_link.h"
#include "board/scene/graphics_scene.h"
#include "board/scene/graphics_view.h"
#include "board/scene/page_manager.h"
#include "board/scene/tool_state.h"

namespace {

const QRect kScreen(0, 0, 1280, 720);

// A wave across the shown page, its height by page.
void drawWave(FolioBoard& window, int page) {
    GraphicsScene* scene = window.view()->graphicsScene();
    const double height = 40 + 30 * page;
    scene->pressAt(QPointF(100, 300));
    for (int x = 110; x < 1100; x += 10)
        scene->moveAt(QPointF(x, 300 + height * std::sin(x / 80.0)));
    scene->releaseAt(QPointF(1100, 300 + height * std::sin(1100 / 80.0)));
}

void press(QWidget* widget) {
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const std::map<QString, std::function<void(FolioBoard&)>> states = {
        {"board", [](FolioBoard& w) { drawWave(w, 0); }},
        {"page-list",
         [](FolioBoard& w) {
             RightToolBar* bar = w.rightBar();
             for (int page = 0; page < 5; ++page) {
                 drawWave(w, page);
                 if (page < 4)
                     press(bar->nextButton());
             }
             press(bar->previousButton());
             press(bar->previousButton());
             QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
             QApplication::sendEvent(bar->counterPanel(), &down);
         }},
        {"ai-bar",
         [](FolioBoard& w) { w.onToolSignals(FolioEnum::SourceBus, FolioEnum::ActionLoginDone, Json::Value()); }},
        {"page-limit",
         [](FolioBoard& w) {
             for (int page = 1; page < 20; ++page)
                 press(w.rightBar()->nextButton());
         }},
    };
    QString screenshot;
    auto state = states.end();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--screenshot") && i + 1 < args.size())
            screenshot = args[++i];
        else if (states.count(args[i]))
            state = states.find(args[i]);
        else
            state = states.end(), i = args.size();
    }
    if (state == states.end()) {
        std::fprintf(stderr, "usage: folioboard_gallery board|page-list|ai-bar|page-limit [--screenshot out.png]\n");
        return 2;
    }

    const int rc = InkEngine::initialize("log_level=0");
    if (rc != 0 && rc != HWB_ERR_ALREADY_INIT) {
        std::fprintf(stderr, "folioboard_gallery: engine initialisation failed: %d\n", rc);
        return 1;
    }
    // Ink data stays in memory; nothing is uploaded.
    CollectorEnvironment env;
    env.defaultDbPath = ":memory:";
    env.startThreads = false;
    CanvasFacade facade(std::make_unique<CanvasManager>(std::make_unique<Collector>("", env)));
    setBoardFacade(&facade);
    setScreenRect(kScreen);
    GTopic::White theme;
    GTopic::setCurrent(&theme);

    int result = 0;
    {
        FolioBoard window(kScreen, nullptr);
        window.setAppName(QStringLiteral("folioboard_gallery"));
        window.createLeftToolBar();
        window.createRightToolBar();
        window.createAIToolBar();
        window.createFirstScene();
        window.syncFirstPage();
        window.applyToolSettings();
        window.dropIn();
        state->second(window);
        if (!screenshot.isEmpty()) {
            QTimer::singleShot(400, &window, [&] {  // after the list's slide
                if (!window.grab().save(screenshot)) {
                    std::fprintf(stderr, "folioboard_gallery: cannot write %s\n", qPrintable(screenshot));
                    result = 1;
                }
                app.quit();
            });
        }
        app.exec();
    }
    GTopic::setCurrent(nullptr);
    setBoardFacade(nullptr);
    return result;
}
