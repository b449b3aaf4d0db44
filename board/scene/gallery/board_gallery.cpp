// board_gallery: a test-only window around one board view, to try the drawing
// core by hand (mouse or touch) and to take screenshots of it.
//
//   board_gallery [--demo] [--screenshot out.png]
//
// --demo draws a few strokes, erases through one and selects two, all through
// the page's input calls; --screenshot (implies --demo) saves the window as a
// PNG picture and quits.
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QTimer>
#include <QToolBar>

#include "board/canvas/canvas_facade.h"
#include "board/canvas/collector.h"
#include "board/scene/board_link.h"
#include "board/scene/graphics_scene.h"
#include "board/scene/graphics_view.h"
#include "board/scene/page_manager.h"
#include "board/scene/tool_state.h"
#include "board/scene/undo_manager.h"
#include "platform/clock.h"
#include "platform/qt/dpi_awareness.h"

namespace {

constexpr int kPageWidth = 1200;
constexpr int kPageHeight = 700;

class Gallery : public QMainWindow {
 public:
    Gallery() {
        setWindowTitle(QStringLiteral("Board gallery"));
        view_ = new GraphicsView(this);
        view_->setFixedSize(kPageWidth, kPageHeight);
        setCentralWidget(view_);

        ToolState* ts = ToolState::instance();
        ts->setText(QStringLiteral("board_gallery"));
        ts->setBackground(0, QColor(0x1f, 0x4a, 0x3a));
        ts->setPenColour(Qt::white);
        auto* first = new GraphicsScene(0, 0, kPageWidth, kPageHeight);
        view_->appendScene(first);
        first->addEraserItem();
        ts->setView(view_);
        PageManager::instance()->setView(view_);
        ts->setBrushType(4);
        ts->setPenWidth(6);
        ts->setEraserWidth(40);
        ts->setEraserHeight(60);
        first->updateEraserItem();
        ts->setTool(ToolMode::Pen);

        buildToolBar();
        updatePageLabel();
    }

    // Scripted input, stamped by a clock that advances 8 ms per sample.
    void demo() {
        platform::FakeClock clock(platform::uptime_ms());
        setBoardClock(&clock);
        ToolState* ts = ToolState::instance();
        auto stroke = [&](const std::vector<QPointF>& pts) {
            GraphicsScene* s = view_->graphicsScene();
            s->pressAt(pts.front());
            for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
                clock.advance(8);
                s->moveAt(pts[i]);
            }
            clock.advance(8);
            s->releaseAt(pts.back());
        };
        auto curve = [](auto f, int n) {
            std::vector<QPointF> pts;
            for (int i = 0; i <= n; ++i) pts.push_back(f(double(i) / n));
            return pts;
        };
        ts->setTool(ToolMode::Pen);
        stroke(curve([](double t) { return QPointF(80 + 500 * t, 160 + 60 * std::sin(t * 4 * M_PI)); }, 80));
        stroke(curve(
            [](double t) {
                const double a = t * 5 * M_PI, r = 20 + 90 * t;
                return QPointF(850 + r * std::cos(a), 200 + r * std::sin(a));
            },
            120));
        ts->setPenColour(QColor(0xff, 0xd3, 0x4d));
        stroke(curve([](double t) { return QPointF(120 + 900 * t, 420 - 40 * std::sin(t * M_PI)); }, 90));
        ts->setPenColour(QColor(0x7f, 0xd4, 0xff));
        stroke(curve(
            [](double t) {
                return QPointF(300 + 120 * std::cos(2 * M_PI * t), 560 + 70 * std::sin(2 * M_PI * t));
            },
            70));
        stroke(curve([](double t) { return QPointF(650 + 300 * t, 520 + 100 * t * t); }, 50));
        ts->setPenColour(Qt::white);

        // The eraser cuts through the long yellow line.
        ts->setTool(ToolMode::Eraser);
        stroke(curve([](double t) { return QPointF(560 + 20 * t, 330 + 160 * t); }, 20));

        // The rubber band selects the circle and the parabola.
        ts->setTool(ToolMode::Select);
        stroke({QPointF(200, 470), QPointF(700, 600), QPointF(980, 640)});
        setBoardClock(nullptr);
        updatePageLabel();
    }

 private:
    void buildToolBar() {
        QToolBar* bar = addToolBar(QStringLiteral("tools"));
        auto* tools = new QActionGroup(this);
        const struct {
            const char* text;
            ToolMode mode;
        } modes[] = {{"Pen", ToolMode::Pen}, {"Eraser", ToolMode::Eraser}, {"Select", ToolMode::Select},
                     {"None", ToolMode::None}};
        for (const auto& m : modes) {
            QAction* a = bar->addAction(QString::fromLatin1(m.text));
            a->setCheckable(true);
            a->setChecked(m.mode == ToolMode::Pen);
            tools->addAction(a);
            const ToolMode mode = m.mode;
            connect(a, &QAction::triggered, this, [mode] { ToolState::instance()->setTool(mode); });
        }
        bar->addSeparator();
        connect(bar->addAction(QStringLiteral("Undo")), &QAction::triggered, this, [this] {
            UndoManager::instance()->undo();
            updatePageLabel();
        });
        connect(bar->addAction(QStringLiteral("Redo")), &QAction::triggered, this, [this] {
            UndoManager::instance()->redo();
            updatePageLabel();
        });
        connect(bar->addAction(QStringLiteral("Clear")), &QAction::triggered, this, [] {
            if (GraphicsScene* s = PageManager::instance()->currentScene()) s->clearItems();
        });
        bar->addSeparator();
        connect(bar->addAction(QStringLiteral("Previous")), &QAction::triggered, this, [this] {
            PageManager::instance()->previousPage();
            updatePageLabel();
        });
        connect(bar->addAction(QStringLiteral("Next / new")), &QAction::triggered, this, [this] {
            PageManager::instance()->nextPage();
            updatePageLabel();
        });
        connect(bar->addAction(QStringLiteral("Delete page")), &QAction::triggered, this, [this] {
            PageManager* pages = PageManager::instance();
            const int index = pages->currentIndex();
            pages->deletePage(index, index > 0 ? index - 1 : 0);
            updatePageLabel();
        });
        bar->addSeparator();
        pageLabel_ = new QLabel(this);
        bar->addWidget(pageLabel_);
        connect(view_, &GraphicsView::alg_error, this,
                [](int code) {
                    // 0: the engine held the sample back without output.
                    if (code != 0) std::fprintf(stderr, "board_gallery: engine error %d\n", code);
                });
    }

    void updatePageLabel() {
        pageLabel_->setText(QStringLiteral("  page %1 of %2")
                                .arg(PageManager::instance()->currentIndex() + 1)
                                .arg(view_->sceneCount()));
    }

    GraphicsView* view_ = nullptr;
    QLabel* pageLabel_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    platform::make_dpi_aware();
    QApplication app(argc, argv);
    bool demo = false;
    QString screenshot;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--demo")) {
            demo = true;
        } else if (args[i] == QLatin1String("--screenshot") && i + 1 < args.size()) {
            screenshot = args[++i];
            demo = true;
        } else {
            std::fprintf(stderr, "usage: board_gallery [--demo] [--screenshot out.png]\n");
            return 2;
        }
    }

    const int rc = InkEngine::initialize("log_level=0");
    if (rc != 0 && rc != HWB_ERR_ALREADY_INIT) {
        std::fprintf(stderr, "board_gallery: engine initialisation failed: %d\n", rc);
        return 1;
    }
    // Ink data stays in memory; nothing is uploaded.
    CollectorEnvironment env;
    env.defaultDbPath = ":memory:";
    env.startThreads = false;
    CanvasFacade facade(std::make_unique<CanvasManager>(std::make_unique<Collector>("", env)));
    setBoardFacade(&facade);

    int result = 0;
    {
        Gallery window;
        window.show();
        if (demo) window.demo();
        if (!screenshot.isEmpty()) {
            QTimer::singleShot(300, &window, [&] {
                if (!window.grab().save(screenshot)) {
                    std::fprintf(stderr, "board_gallery: cannot write %s\n", qPrintable(screenshot));
                    result = 1;
                }
                app.quit();
            });
        }
        app.exec();
    }
    setBoardFacade(nullptr);
    return result;
}
