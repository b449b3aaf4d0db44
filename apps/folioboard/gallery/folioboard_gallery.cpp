// folioboard_gallery: a test-only program that shows the whiteboard's main
// window in one named state, over the real drawing core, to look at by hand
// or to save as a screenshot.
//
//   folioboard_gallery STATE [--screenshot out.png]
//
// States: board (the window with its bars), page-list (five pages with ink,
// page 3 shown, the page list slid in), ai-bar (after the login), page-limit
// (20 of 20 pages: the next button greyed out), standalone (the board's own
// bottom bar; its controls' screen rectangles are printed, one "name x y w h"
// line each, and the program runs until it is closed or killed), and the share
// dialog's pop-ups over the window: toast, loading, qr-code (a code of
// kGalleryLink in its mask), and share (four pages with ink, a teacher logged in,
// the share dialog open; its requests go to http://127.0.0.1:N given by
// --api-port N; once ready it prints the screen rectangles of its controls,
// "thumbnail 1 x y w h", ..., "shareBnt x y w h", "checkBox x y w h").
// --screenshot saves the window (for the pop-ups: the screen) as a PNG picture
// and quits; without it the gallery prints "ready" once the state is shown.
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "apps/boardshell/screen_metrics.h"
#include "apps/folioboard/src/folio_board.h"
#include "apps/folioboard/src/single_application.h"
#include "apps/folioboard/src/toolbar/left_tool_bar.h"
#include "apps/folioboard/src/share/loading_frame.h"
#include "apps/folioboard/src/share/masking_frame.h"
#include "apps/folioboard/src/share/qrcode_frame.h"
#include "apps/folioboard/src/share/share_frame.h"
#include "apps/folioboard/src/share/thumbnail.h"
#include "apps/folioboard/src/share/share_styles.h"
#include "apps/folioboard/src/share/tips.h"
#include "apps/folioboard/src/theme.h"
#include "apps/folioboard/src/toolbar/right_tool_bar.h"
#include "apps/folioboard/src/toolbar/text_button.h"
#include "apps/folioboard/src/toolbar/tool_bar.h"
#include "apps/folioboard/src/toolbar/tool_buttons.h"
#include "apps/folioboard/src/toolbar/colour_frame.h"
#include "apps/folioboard/src/toolbar/pen_widgets.h"
#include "apps/boardshell/slide_eraser.h"
#include "board/canvas/canvas_facade.h"
#include "board/canvas/collector.h"
#include "board/scene/board_link.h"
#include "board/scene/graphics_scene.h"
#include "board/scene/graphics_view.h"
#include "board/scene/page_manager.h"
#include "board/scene/tool_state.h"
#include "common/qt/qr_utils.h"
#include "services/http_request_tool.h"
#include "platform/qt/dpi_awareness.h"
#include "platform/qt/fonts.h"

namespace {

const QRect kScreen(0, 0, 1280, 720);
const char* const kGalleryLink = "https://share.example.org/s/folioboard-gallery";

// The share dialog's pop-ups, over the window as the left bar shows them.
MaskingFrame* showMask(FolioBoard& w, QWidget* content) {
    auto* mask = new MaskingFrame(&w);
    mask->setGeometry(kScreen);
    if (content) {
        content->setParent(mask);
        mask->setContent(content);
    }
    mask->showMask();
    return mask;
}

// The window with its visible pop-up windows laid over it, as a compositor shows them.
QPixmap withPopups(FolioBoard& w) {
    QPixmap shot = w.grab();
    QPainter painter(&shot);
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &w && top->isVisible() && top->parentWidget() == &w)
            painter.drawPixmap(top->geometry().topLeft() - w.geometry().topLeft(), top->grab());
    return shot;
}

void showLoading(FolioBoard& w) {
    MaskingFrame* mask = showMask(w, nullptr);
    auto* loading = new LoadingFrame(mask);
    loading->setStyleSheet(ShareStyle::instance()->loadingSheet());
    QStringList frames;
    for (int i = 1; i <= 12; ++i)
        frames << QString(":/FolioBoard/Resources/images/loading_overall_%1@2x.png").arg(i, 2, 10, QChar('0'));
    loading->setPixmaps(frames);
    loading->setInterval(60);
    loading->setGeometry(0, 0, kScreen.width(), kScreen.height());
    loading->showLoading();
}

void showQrCode(FolioBoard& w) {
    const QString path = QDir::temp().filePath(QString("folioboard-gallery-%1.bmp").arg(QCoreApplication::applicationPid()));
    if (QRUtils::createQR(kGalleryLink, path.toUtf8().constData()) != 1)
        std::fprintf(stderr, "folioboard_gallery: no QR code written\n");
    auto* frame = new QRCodeFrame;
    frame->setQRCode(QPixmap(path));
    QFile::remove(path);
    showMask(w, frame);
}

// A wave across the shown page, its height by page.
void drawWave(FolioBoard& window, int page) {
    GraphicsScene* scene = window.view()->graphicsScene();
    const double height = 40 + 30 * page;
    scene->pressAt(QPointF(100, 300));
    for (int x = 110; x < 1100; x += 10)
        scene->moveAt(QPointF(x, 300 + height * std::sin(x / 80.0)));
    scene->releaseAt(QPointF(1100, 300 + height * std::sin(1100 / 80.0)));
}

void printRect(const char* name, QWidget* widget) {
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    std::printf("%s %d %d %d %d\n", name, at.x(), at.y(), widget->width(), widget->height());
}

void press(QWidget* widget) {
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
}

// One line per control of the bottom bar: its name and rectangle on the screen.
// The pop-ups are placed where they show; the palette's swatches follow it.
void printControls(FolioBoard& window) {
    ToolBar* bar = window.toolBar();
    bar->widthPanel()->layout()->activate();
    auto line = [](const char* name, QWidget* widget) {
        const QRect r(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        std::printf("%s %d %d %d %d\n", name, r.x(), r.y(), r.width(), r.height());
    };
    line("select", bar->selectButton());
    line("pen", bar->penButton());
    line("brush", bar->brushButton());
    line("ink", bar->inkSwitch());
    line("red", bar->redSwitch());
    line("palette", bar->colourButton());
    line("eraser", bar->eraserButton());
    line("undo", bar->undoButton());
    line("redo", bar->redoButton());
    line("background", bar->bgSwitch());
    line("slide", bar->slideEraser());
    line("width-panel", bar->widthPanel());
    line("width-slider", bar->widthSlider());
    {
        // The slider's handle, where the style draws it for the present width.
        QSlider* slider = bar->widthSlider();
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        option.upsideDown = !slider->invertedAppearance();  // vertical: the minimum at the bottom
        const QRect handle =
            slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
        const QPoint origin = slider->mapToGlobal(handle.topLeft());
        std::printf("width-handle %d %d %d %d\n", origin.x(), origin.y(), handle.width(), handle.height());
    }
    line("colour-frame", bar->colourFrame());
    line("pin", bar->colourFrame()->pinButton());
    for (int i = 0; i < bar->colourFrame()->swatches().size(); ++i) {
        const std::string name = "swatch-" + std::to_string(i);
        line(name.c_str(), bar->colourFrame()->swatches()[i]);
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    platform::make_dpi_aware();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    platform::substitute_cjk_fonts();
    int apiPort = 0;
    std::unique_ptr<CHttpRequestTool> shareTool;  // outlives the window
    std::function<void()> onReady;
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
        {"toast", [](FolioBoard& w) { Tips::show(&w, QStringLiteral("网络异常,请检查网络后重试!"), 600000); }},
        {"loading", showLoading},
        {"qr-code", showQrCode},
        {"share",
         [&](FolioBoard& w) {
             for (int page = 0; page < 4; ++page) {
                 if (page > 0)
                     press(w.rightBar()->nextButton());
                 drawWave(w, page);
             }
             ApiConfig config;
             config.appId = "gallery";
             config.appSecret = "gallery";
             config.host = "127.0.0.1";
             config.stage = "TEST";
             shareTool = std::make_unique<CHttpRequestTool>(config, ApiTransport{"http", std::to_string(apiPort)});
             w.leftBar()->setRequestTool(shareTool.get());
             SingleApplication::recordLogin("gallery-teacher");
             w.leftBar()->emitAction(FolioEnum::ActionShareDialog);
             onReady = [&w] {
                 ShareFrame* frame = w.leftBar()->shareFrame();
                 for (Thumbnail* t : frame->thumbnails())
                     printRect(qPrintable(QString("thumbnail %1").arg(t->item()->pageNumber)), t);
                 printRect("shareBnt", frame->shareButton());
                 printRect("checkBox", frame->selectAllBox());
             };
         }},
        {"page-limit",
         [](FolioBoard& w) {
             for (int page = 1; page < 20; ++page)
                 press(w.rightBar()->nextButton());
         }},
        {"standalone", [](FolioBoard&) {}},
    };
    QString screenshot;
    auto state = states.end();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--screenshot") && i + 1 < args.size())
            screenshot = args[++i];
        else if (args[i] == QLatin1String("--api-port") && i + 1 < args.size())
            apiPort = args[++i].toInt();
        else if (states.count(args[i]))
            state = states.find(args[i]);
        else
            state = states.end(), i = args.size();
    }
    if (state == states.end()) {
        std::fprintf(stderr, "usage: folioboard_gallery board|page-list|ai-bar|page-limit|standalone|toast|loading|qr-code|share [--api-port N] [--screenshot out.png]\n");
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
    const bool standalone = state->first == QLatin1String("standalone");
    // The stand-alone bar is measured on the real screen (the bar's density and the
    // pop-ups' width class come from it); the other states use a small window.
    const QRect screen = standalone ? QApplication::primaryScreen()->geometry() : kScreen;
    setScreenRect(screen);
    GTopic::White theme;
    GTopic::setCurrent(&theme);

    int result = 0;
    {
        FolioBoard window(screen, nullptr);
        window.setAppName(QStringLiteral("folioboard_gallery"));
        window.createLeftToolBar();
        window.createRightToolBar();
        window.createAIToolBar();
        if (standalone)
            window.createToolBar();
        window.createFirstScene();
        window.syncFirstPage();
        window.applyToolSettings();
        window.dropIn();
        state->second(window);
        if (standalone) {
            QCoreApplication::processEvents();
            printControls(window);
        }
        // The pop-ups are windows of their own: only the screen shows them.
        const bool popup = state->first == "toast" || state->first == "loading" || state->first == "qr-code" ||
                           state->first == "share";
        if (screenshot.isEmpty()) {
            QTimer::singleShot(400, &window, [&] {
                if (onReady)
                    onReady();
                std::printf("ready\n");
                std::fflush(stdout);
            });
        } else {
            QTimer::singleShot(400, &window, [&] {  // after the list's slide
                const QPixmap shot = popup ? withPopups(window) : window.grab();
                if (!shot.save(screenshot)) {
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
