// The rubber band, the selection frame and its drag, the direct drag of one
// stroke, and the geometry operations of stroke groups and path items.
#include <gtest/gtest.h>

#include <cmath>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "board/scene/path_item.h"
#include "board/scene/scene_tools.h"
#include "board/scene/stroke_item.h"
#include "board/scene/tests/board_fixture.h"
#include "board/scene/transform_controller.h"
#include "board/scene/undo_commands.h"
#include "board/scene/undo_manager.h"

namespace {

class Selection : public BoardTest {
 protected:
    void mouse(QEvent::Type type, QPoint pos) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, pos, view->viewport()->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &e);
    }
    void drag(QPoint from, QPoint to) {
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, (from + to) / 2);
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to);
    }
    static QRectF bounds(GraphicsStrokeItem* g) {
        QRectF r;
        for (QGraphicsItem* c : g->childItems()) r |= static_cast<GraphicsPathItem*>(c)->path().boundingRect();
        return r;
    }
    GraphicsSelectItem* band() { return scene()->sceneTools()->selectItem(); }
    ItemTransformController* frame() { return scene()->sceneTools()->transformController(); }
};

}  // namespace

TEST_F(Selection, RubberBandSpansStartAndPointer) {
    tools()->setTool(ToolMode::Select);
    scene()->pressAt({10, 20});
    EXPECT_EQ(band()->rect(), QRectF(10, 20, 0, 0));
    EXPECT_DOUBLE_EQ(band()->opacity(), 0.15);

    struct Case {
        QPointF to;
        QRectF rect;
    };
    const Case cases[] = {{{40, 160}, {40, 100, 60, 60}}, {{160, 40}, {100, 40, 60, 60}},
                          {{40, 40}, {40, 40, 60, 60}},   {{40, 100}, {40, 100, 60, 0}},
                          {{100, 40}, {100, 40, 0, 60}}};
    for (const Case& c : cases) {
        band()->setStartPoint({100, 100});
        band()->dragTo(c.to);
        EXPECT_EQ(band()->rect(), c.rect) << c.to.x() << "," << c.to.y();
    }
    band()->deactivate();
    EXPECT_EQ(band()->rect(), QRectF(0, 0, 0, 0));
    EXPECT_EQ(band()->opacity(), 0);
}

TEST_F(Selection, BandSelectsTheGroupsItTouchesAndFramesThem) {
    GraphicsStrokeItem* a = addRectGroup({QRectF(0, 0, 50, 50)});
    GraphicsStrokeItem* b = addRectGroup({QRectF(100, 100, 50, 20)});
    GraphicsStrokeItem* c = addRectGroup({QRectF(600, 500, 10, 10)});
    tools()->setTool(ToolMode::Select);
    scene()->pressAt({20, 20});
    scene()->moveAt({120, 110});
    scene()->releaseAt({120, 110});

    EXPECT_EQ(tools()->tool(), ToolMode::Transform);
    EXPECT_EQ(frame()->selectedGroups(), (QList<GraphicsStrokeItem*>{a, b}));
    EXPECT_EQ(frame()->frameRect(), QRectF(0, 0, 150, 120));
    EXPECT_EQ(frame()->leftTop()->pos(), QPointF(0, 0));
    EXPECT_EQ(frame()->rightTop()->pos(), QPointF(150, 0));
    EXPECT_EQ(frame()->leftBottom()->pos(), QPointF(0, 120));
    EXPECT_EQ(frame()->rightBottom()->pos(), QPointF(150, 120));
    EXPECT_EQ(frame()->opacity(), 1);
    EXPECT_EQ(a->parentItem(), frame()->container());
    EXPECT_EQ(c->parentItem(), nullptr);
    EXPECT_EQ(band()->opacity(), 0);

    // A band that catches nothing leaves the tool alone.
    tools()->setTool(ToolMode::Select);
    scene()->pressAt({400, 10});
    scene()->releaseAt({450, 20});
    EXPECT_EQ(tools()->tool(), ToolMode::Select);
}

TEST_F(Selection, DraggedFrameMovesTheStrokesWithOneUndoableCommand) {
    GraphicsStrokeItem* a = addRectGroup({QRectF(100, 100, 50, 50)});
    GraphicsStrokeItem* b = addRectGroup({QRectF(200, 200, 50, 50)});
    frame()->selectGroups({a, b});
    ASSERT_EQ(tools()->tool(), ToolMode::Transform);

    drag({175, 175}, {205, 165});
    ASSERT_EQ(UndoManager::instance()->undoCount(), 1);
    auto* move = dynamic_cast<UndoRedo::ItemGroupMoveCommand*>(UndoManager::instance()->undoList()[0].get());
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->offset(), QPointF(30, -10));
    EXPECT_EQ(bounds(a), QRectF(130, 90, 50, 50));
    EXPECT_EQ(a->childItems().front()->sceneBoundingRect(), QRectF(130, 90, 50, 50))
        << "the container is back at the origin";
    EXPECT_EQ(frame()->frameRect(), QRectF(130, 90, 150, 150));
    EXPECT_EQ(frame()->opacity(), 1);

    UndoManager::instance()->undo();
    EXPECT_EQ(bounds(a), QRectF(100, 100, 50, 50));
    EXPECT_EQ(bounds(b), QRectF(200, 200, 50, 50));
    EXPECT_EQ(frame()->opacity(), 0);
}

TEST_F(Selection, AnotherToolGivesTheStrokesBackToThePageInTheirPlaces) {
    GraphicsStrokeItem* a = addRectGroup({QRectF(100, 100, 50, 50)});
    GraphicsStrokeItem* b = addRectGroup({QRectF(120, 120, 50, 50)});
    GraphicsStrokeItem* c = addRectGroup({QRectF(140, 140, 50, 50)});
    GraphicsStrokeItem* d = addRectGroup({QRectF(160, 160, 50, 50)});
    const auto stacking = [this] {
        QList<GraphicsStrokeItem*> order;
        // (A lookup by area sorts what it finds by stacking order.)
        for (QGraphicsItem* item : scene()->items(QRectF(0, 0, 400, 400), Qt::IntersectsItemBoundingRect,
                                                  Qt::AscendingOrder)) {
            if (auto* g = dynamic_cast<GraphicsStrokeItem*>(item); g && !g->parentItem()) order.append(g);
        }
        return order;
    };
    frame()->selectGroups({a, c});
    drag({150, 150}, {170, 150});
    ASSERT_EQ(bounds(a), QRectF(120, 100, 50, 50));
    EXPECT_FALSE(scene()->showsOnlyInkAndPen());

    for (ToolMode tool : {ToolMode::Pen, ToolMode::Eraser, ToolMode::Select}) {
        tools()->setTool(tool);
        EXPECT_EQ(stacking(), (QList<GraphicsStrokeItem*>{a, b, c, d})) << int(tool);
        EXPECT_EQ(bounds(a), QRectF(120, 100, 50, 50));
        EXPECT_EQ(a->childItems().front()->sceneBoundingRect(), QRectF(120, 100, 50, 50));
        EXPECT_TRUE(scene()->showsOnlyInkAndPen()) << "the page is painted from its picture again";
        frame()->selectGroups({a, c});
    }

    // The frame still takes them up and moves them, with its undo step.
    drag({150, 150}, {150, 170});
    EXPECT_EQ(bounds(c), QRectF(160, 160, 50, 50));
    tools()->setTool(ToolMode::Pen);
    EXPECT_EQ(stacking(), (QList<GraphicsStrokeItem*>{a, b, c, d}));
    UndoManager::instance()->undo();
    UndoManager::instance()->undo();
    EXPECT_EQ(bounds(a), QRectF(100, 100, 50, 50));
    EXPECT_EQ(bounds(c), QRectF(140, 140, 50, 50));
}

TEST_F(Selection, CornerHandleSwallowsThePress) {
    GraphicsStrokeItem* a = addRectGroup({QRectF(100, 100, 50, 50)});
    frame()->selectStroke(a);
    drag({100, 100}, {160, 160});
    EXPECT_EQ(UndoManager::instance()->undoCount(), 0);
    EXPECT_EQ(bounds(a), QRectF(100, 100, 50, 50));
    EXPECT_EQ(frame()->frameRect(), QRectF(100, 100, 50, 50));
}

TEST_F(Selection, SelectToolDragsOneStrokeDirectly) {
    GraphicsStrokeItem* a = addRectGroup({QRectF(100, 100, 50, 50)});
    tools()->setTool(ToolMode::Select);  // makes the page's strokes movable
    drag({120, 120}, {150, 120});
    EXPECT_EQ(a->pos(), QPointF(0, 0));
    EXPECT_EQ(bounds(a), QRectF(130, 100, 50, 50));
    EXPECT_EQ(tools()->tool(), ToolMode::Transform);
    EXPECT_EQ(frame()->selectedGroups(), QList<GraphicsStrokeItem*>{a});
    EXPECT_EQ(UndoManager::instance()->undoCount(), 0) << "a direct drag is not undoable";

    tools()->setTool(ToolMode::Pen);
    mouse(QEvent::MouseButtonPress, {140, 120});
    EXPECT_EQ(tools()->tool(), ToolMode::Pen) << "only the selection tool drags";
    mouse(QEvent::MouseButtonRelease, {140, 120});
    EXPECT_EQ(a->pos(), QPointF(0, 0));
    EXPECT_EQ(scene()->groups().size(), 2) << "the press drew instead";
}

TEST_F(Selection, StrokeGroupShapeIsItsInkAndPathsMoveWithTheirControlPoints) {
    GraphicsStrokeItem* g = addRectGroup({QRectF(0, 0, 10, 10), QRectF(20, 0, 10, 10)});
    QPainterPath expected;
    expected.addPath(static_cast<GraphicsPathItem*>(g->childItems()[0])->path());
    expected.addPath(static_cast<GraphicsPathItem*>(g->childItems()[1])->path());
    EXPECT_EQ(g->shape(), expected);
    EXPECT_FALSE(g->shape().contains(QPointF(15, 5)));
    EXPECT_TRUE(GraphicsStrokeItem().shape().isEmpty());

    struct Case {
        const char* op;
        QPointF point, control;
    };
    const Case cases[] = {{"scaleAbout", {30, 50}, {10, 10}}, {"scaleBy", {40, 60}, {20, 20}},
                          {"translateBy", {25, 25}, {15, 5}}};
    for (const Case& c : cases) {
        for (bool compact : {false, true}) {
            GraphicsPathItem item;
            QPainterPath p;
            p.moveTo(0, 0);
            p.cubicTo(10, 10, 15, 20, 20, 30);
            compact ? item.setOutline(p) : item.setPath(p);
            if (std::string(c.op) == "scaleAbout") item.scaleAbout(2, 2, {10, 10});
            if (std::string(c.op) == "scaleBy") item.scaleBy(2, 2);
            if (std::string(c.op) == "translateBy") item.translateBy(5, -5);
            EXPECT_EQ(QPointF(item.path().elementAt(3)), c.point) << c.op << compact;
            EXPECT_EQ(QPointF(item.path().elementAt(1)), c.control) << c.op << compact;
        }
    }

    g->scaleChildren(2, 2, {10, 10});
    EXPECT_EQ(static_cast<GraphicsPathItem*>(g->childItems()[1])->path().boundingRect(), QRectF(30, -10, 20, 20));
}

TEST_F(Selection, AFinishedOutlineIsKeptCompactAndActsAsItsPath) {
    QPainterPath outline;
    outline.setFillRule(Qt::WindingFill);
    outline.addEllipse(QRectF(100.25, 40.5, 30, 20));
    outline.moveTo(101.1, 70.3);
    outline.lineTo(180.7, 72.9);
    outline.lineTo(140.2, 95.6);
    GraphicsPathItem plain, compact;
    plain.setPath(outline);
    compact.setOutline(outline);
    ASSERT_TRUE(compact.isCompact());
    EXPECT_FALSE(plain.isCompact());
    EXPECT_LT(compact.outlineBytes() * 2, plain.outlineBytes());

    const auto samePath = [](const QPainterPath& a, const QPainterPath& b) {
        if (a.elementCount() != b.elementCount() || a.fillRule() != b.fillRule()) return false;
        for (int i = 0; i < a.elementCount(); ++i) {
            const QPainterPath::Element x = a.elementAt(i), y = b.elementAt(i);
            if (x.type != y.type || std::abs(x.x - y.x) > 1e-4 || std::abs(x.y - y.y) > 1e-4) return false;
        }
        return true;
    };
    const auto alike = [&](const char* after) {
        EXPECT_TRUE(samePath(plain.path(), compact.path())) << after;
        const QRectF a = plain.boundingRect(), b = compact.boundingRect();
        EXPECT_LT(std::abs(a.left() - b.left()) + std::abs(a.right() - b.right()) + std::abs(a.top() - b.top()) +
                      std::abs(a.bottom() - b.bottom()),
                  1e-3)
            << after;
        for (const QPointF& p : {QPointF(115, 50), QPointF(150, 78), QPointF(102, 42), QPointF(170, 90)})
            EXPECT_EQ(plain.contains(p), compact.contains(p)) << after << " " << p.x() << "," << p.y();
    };
    alike("set");
    plain.scaleAbout(0.5, 1.5, {120, 60}), compact.scaleAbout(0.5, 1.5, {120, 60});
    plain.translateBy(-7.5, 3.25), compact.translateBy(-7.5, 3.25);
    alike("scaled and moved");

    // A cut (as the eraser makes) or an undo's restored path keeps it compact.
    QPainterPath hole;
    hole.addRect(QRectF(100, 60, 20, 40));
    plain.setPath(plain.path().subtracted(hole));
    compact.setPath(compact.path().subtracted(hole));
    EXPECT_TRUE(compact.isCompact());
    alike("cut");

    // Both fill the same pixels.
    QImage drawn[2];
    for (int i = 0; i < 2; ++i) {
        drawn[i] = QImage(200, 120, QImage::Format_ARGB32_Premultiplied);
        drawn[i].fill(Qt::white);
        QPainter painter(&drawn[i]);
        painter.setRenderHint(QPainter::Antialiasing);
        (i ? compact : plain).fillOutline(&painter);
    }
    EXPECT_EQ(drawn[0], drawn[1]);

    // A single subpath of lines (most strokes' outline) is filled as a polygon: the
    // same pixels, under either fill rule (a star crosses itself).
    for (Qt::FillRule rule : {Qt::WindingFill, Qt::OddEvenFill}) {
        QPainterPath star;
        star.setFillRule(rule);
        star.moveTo(100.3, 10.7);
        for (int k = 1; k <= 5; ++k)
            star.lineTo(100.3 + 45.2 * std::sin(k * 4 * M_PI / 5), 60.1 - 48.9 * std::cos(k * 4 * M_PI / 5));
        GraphicsPathItem plainStar, compactStar;
        for (GraphicsPathItem* item : {&plainStar, &compactStar}) {
            item->setBrush(QColor(20, 120, 200, 200));
            item->setPen(Qt::NoPen);
        }
        plainStar.setPath(star);
        compactStar.setOutline(star);
        for (int i = 0; i < 2; ++i) {
            drawn[i].fill(Qt::white);
            QPainter painter(&drawn[i]);
            painter.setRenderHint(QPainter::Antialiasing);
            (i ? compactStar : plainStar).fillOutline(&painter);
        }
        EXPECT_EQ(drawn[0], drawn[1]) << rule;
        EXPECT_NE(drawn[0].pixel(100, 22), QColor(Qt::white).rgb());  // a point of the star
    }

    compact.setOutline(QPainterPath());
    EXPECT_FALSE(compact.isCompact());
    EXPECT_TRUE(compact.path().isEmpty());
    EXPECT_TRUE(compact.boundingRect().isEmpty());
}
