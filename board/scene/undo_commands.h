#pragma once
// The undoable edits of a board page. Each command belongs to the page whose
// scene it stores; undo and redo first show that page, and do nothing when
// the page is gone.
#include <QList>
#include <QMap>
#include <QPainterPath>
#include <QPointF>
#include <QTransform>
#include <QUndoCommand>

class GraphicsScene;
class GraphicsStrokeItem;
class ItemTransformController;
class QGraphicsItem;
class QGraphicsItemGroup;

// One child item touched by an eraser stroke: its group and its geometry, with
// the group's placement then (`GraphicsStrokeItem::placement`), so that the
// geometry follows the stroke wherever it is moved or scaled since.
struct EraseRecord {
    QGraphicsItemGroup* group = nullptr;
    QGraphicsItem* item = nullptr;
    QPainterPath path;
    QTransform placement;
    // The item's ink revision as the erase's undo left it (`GraphicsPathItem::inkRevision`).
    quint32 inkRevision = 0;
};
using EraseRecordMap = QMap<QGraphicsItem*, EraseRecord*>;

// The geometry an erase record keeps of an item: a path item's own path,
// otherwise its shape.
QPainterPath erasableGeometry(const QGraphicsItem* item);

namespace UndoRedo {

class PageCommand : public QUndoCommand {
 public:
    explicit PageCommand(GraphicsScene* scene, QUndoCommand* parent = nullptr) : QUndoCommand(parent), scene_(scene) {}
    GraphicsScene* scene() const { return scene_; }
    // The stroke groups the command's undo or redo touches.
    virtual QList<GraphicsStrokeItem*> strokeGroups() const { return {}; }

 protected:
    // Shows the command's page; false when that page no longer exists.
    bool enterPage() const;
    GraphicsScene* scene_;
};

class ItemGroupAddCommand : public PageCommand {
 public:
    ItemGroupAddCommand(GraphicsStrokeItem* group, GraphicsScene* scene, QUndoCommand* parent = nullptr);
    void undo() override;
    void redo() override;
    QList<GraphicsStrokeItem*> strokeGroups() const override { return {group_}; }

 private:
    GraphicsStrokeItem* group_;
};

// The board's clear of a page. Its redo takes off the page those of its strokes
// that are on it then (another clear redone or made meanwhile may have taken
// some), and its undo brings back just those.
class ItemGroupDeleteCommand : public PageCommand {
 public:
    ItemGroupDeleteCommand(GraphicsScene* scene, const QList<GraphicsStrokeItem*>& groups,
                           QUndoCommand* parent = nullptr);
    void undo() override;
    void redo() override;
    QList<GraphicsStrokeItem*> strokeGroups() const override { return groups_; }

 private:
    QList<GraphicsStrokeItem*> groups_;
    QList<GraphicsStrokeItem*> taken_;  // by the last redo
};

class ItemGroupMoveCommand : public PageCommand {
 public:
    ItemGroupMoveCommand(GraphicsScene* scene, const QList<GraphicsStrokeItem*>& groups, const QPointF& offset);
    void undo() override;
    void redo() override;
    QList<GraphicsStrokeItem*> strokeGroups() const override { return groups_; }
    QPointF offset() const { return offset_; }

 private:
    QList<GraphicsStrokeItem*> groups_;
    QPointF offset_;
};

class ItemGroupResizeCommand : public PageCommand {
 public:
    ItemGroupResizeCommand(GraphicsScene* scene, const QList<GraphicsStrokeItem*>& groups,
                           ItemTransformController* frame, float factor, float applied, const QPointF& centre,
                           QUndoCommand* parent = nullptr);
    void undo() override;
    void redo() override;
    QList<GraphicsStrokeItem*> strokeGroups() const override { return groups_; }
    float factor() const { return factor_; }

 private:
    void scaleAll(double f);

    QList<GraphicsStrokeItem*> groups_;
    QPointF centre_;
    float factor_;
    ItemTransformController* frame_;
    float applied_;
};

// A pan: the page's origin went from `before` to `after`, live, so the redo run
// by the push changes nothing. Undo and redo move the origin by the pan's
// displacement from wherever it is: a page moved meanwhile by another step (one
// undone while the fingers still panned) keeps a history that undoes and redoes
// to the same places.
class PageMoveCommand : public PageCommand {
 public:
    PageMoveCommand(GraphicsScene* scene, const QPointF& before, const QPointF& after, QUndoCommand* parent = nullptr);
    void undo() override;
    void redo() override;

 private:
    void moveBy(const QPointF& d);

    QPointF move_;
    bool applied_ = true;
};

// An eraser stroke. Its undo gives the strokes it touched back the outlines they
// had before it, and its redo the outlines it left them with, wherever the
// strokes were moved or scaled since. A redo after other steps cut or restored
// those strokes meanwhile cuts what the erase cut from the strokes as they are,
// so that what those steps erased stays erased; its undo then gives back the
// strokes as they were before that redo.
class ItemEraseCommand : public PageCommand {
 public:
    // Takes over the records of the map (the scene hands its records on).
    ItemEraseCommand(GraphicsScene* scene, const EraseRecordMap& records);
    ~ItemEraseCommand() override;
    void undo() override;
    void redo() override;
    QList<GraphicsStrokeItem*> strokeGroups() const override;
    const EraseRecordMap& before() const { return before_; }

 private:
    EraseRecordMap before_;
    EraseRecordMap after_;
};

}  // namespace UndoRedo
