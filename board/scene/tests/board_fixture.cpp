#include "board/scene/tests/board_fixture.h"

#include <cstdlib>

#include <QApplication>
#include <QMouseEvent>

#include "board/canvas/ink_data_settings.h"
#include "board/canvas/tests/test_support.h"
#include "board/scene/board_link.h"
#include "board/scene/page_manager.h"
#include "board/scene/path_item.h"
#include "board/scene/stroke_item.h"
#include "board/scene/undo_manager.h"
#include "platform/qt/dpi_awareness.h"

#include <QTest>

std::vector<std::string> RecordingServices::eventIds() const {
    std::vector<std::string> ids;
    for (const auto& r : reports) ids.push_back(r.eventId);
    return ids;
}

void ensureApplication() {
    static int argc = 1;
    static char name[] = "boardscene_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        platform::make_dpi_aware();
        return new QApplication(argc, argv);
    }();
    (void)app;
}

std::vector<QPointF> row(double y) {
    std::vector<QPointF> points;
    for (int x = 100; x <= 400; x += 4) points.emplace_back(x, y);
    return points;
}

QImage picture(GraphicsScene* page) { return page->renderPixmap(1.0f).toImage(); }

bool inkAt(GraphicsScene* page, QPoint at) { return QColor(picture(page).pixel(at)) == QColor(Qt::white); }

int differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height() + b.width() * b.height();
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            differing += std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 ||
                         std::abs(qBlue(p) - qBlue(q)) > 8;
        }
    }
    return differing;
}

void BoardTest::SetUp() {
    ensureApplication();
    setInkDataUserId("");
    facade = std::make_unique<CanvasFacade>(std::make_unique<CanvasManager>(quietCollector()));
    setBoardFacade(facade.get());
    setBoardClock(&clock);
    setWhiteboardServices(&services);

    ToolState* ts = tools();
    ts->setBusy(false);
    ts->setView(nullptr);
    ts->setText("folioboard");
    ts->setPenColour(QColor(Qt::white));
    ts->setBackground(0, QColor(Qt::black));
    ts->setEraserWidth(80);
    ts->setEraserHeight(120);
    ts->setTool(ToolMode::None);

    view = new GraphicsView;
    view->resize(800, 600);
    view->show();  // the viewport gets its size: viewport and scene points agree
    auto* first = new GraphicsScene(0, 0, 800, 600);
    view->appendScene(first);
    first->addEraserItem();
    ts->setView(view);
    PageManager::instance()->setView(view);
    PageManager::instance()->setCurrentIndex(0);
    ts->setBrushType(3);
}

void BoardTest::TearDown() {
    tools()->setBusy(false);
    delete view;  // its pages take their commands out of the history
    view = nullptr;
    EXPECT_EQ(UndoManager::instance()->undoCount(), 0);
    EXPECT_EQ(UndoManager::instance()->redoCount(), 0);
    setWhiteboardServices(nullptr);
    setBoardClock(nullptr);
    setBoardFacade(nullptr);
}

void BoardTest::drawStroke(const std::vector<QPointF>& points) {
    GraphicsScene* s = scene();
    s->pressAt(points.front());
    for (std::size_t i = 1; i + 1 < points.size(); ++i) s->moveAt(points[i]);
    s->releaseAt(points.back());
}

void BoardTest::mouse(QEvent::Type type, QPoint pos, Qt::MouseEventSource source) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const QPointF window = view->viewport()->mapTo(view->window(), pos);
    QMouseEvent e(type, pos, window, view->viewport()->mapToGlobal(pos), button, buttons, Qt::NoModifier, source);
    QCoreApplication::sendEvent(view->viewport(), &e);
}

void BoardTest::drawPieces(int pieces, QPointF from) {
    std::vector<QPointF> pts;
    for (int i = 0; i < pieces; ++i) pts.push_back(from + QPointF(i, 0));
    drawStroke(pts);
}

GraphicsStrokeItem* BoardTest::addRectGroup(const QList<QRectF>& rects) {
    auto* group = new GraphicsStrokeItem;
    for (const QRectF& r : rects) {
        auto* item = new GraphicsPathItem;
        QPainterPath p;
        p.addRect(r);
        item->setPath(p);
        item->setPen(Qt::NoPen);  // as drawn ink: the shape is the path
        group->addToGroup(item);
    }
    scene()->addGroup(group);
    return group;
}

void BoardTest::emptyBoard() {
    PageManager* pages = PageManager::instance();
    while (view->sceneCount() > 1) pages->deletePage(view->sceneCount() - 1, 0);
    pages->setCurrentIndex(0);
    scene()->clearPage();
}

int BoardTest::looseItems(int type) const {
    int n = 0;
    for (QGraphicsItem* item : scene()->items()) {
        if (item->type() == type && !item->parentItem()) ++n;
    }
    return n;
}

TouchScript::TouchScript(GraphicsView* view) : view_(view) {
    static QTouchDevice* device = QTest::createTouchDevice();
    device_ = device;
}

TouchScript::~TouchScript() = default;

QTouchEvent::TouchPoint TouchScript::point(int id, QPointF pos, Qt::TouchPointState state) {
    QTouchEvent::TouchPoint tp(id);
    tp.setPos(pos);
    tp.setScreenPos(pos);
    tp.setState(state);
    return tp;
}

void TouchScript::send(QEvent::Type type, uint32_t timestamp, const QList<QTouchEvent::TouchPoint>& points) {
    Qt::TouchPointStates states;
    for (const auto& p : points) states |= p.state();
    QTouchEvent event(type, device_, Qt::NoModifier, states, points);
    event.setTimestamp(timestamp);
    QCoreApplication::sendEvent(view_->viewport(), &event);
}
