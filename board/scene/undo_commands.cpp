#include "board/scene/undo_commands.h"

#include "board/scene/graphics_scene.h"
#include "board/scene/page_manager.h"
#include "board/scene/path_item.h"
#include "board/scene/scene_tools.h"
#include "board/scene/stroke_item.h"
#include "board/scene/tool_state.h"
#include "board/scene/transform_controller.h"
#include "common/qt/path_clip.h"

QPainterPath erasableGeometry(const QGraphicsItem* item) {
    if (item->type() == GraphicsPathItem::Type) return static_cast<const GraphicsPathItem*>(item)->path();
    return item->shape();
}

namespace UndoRedo {

namespace {

// Records exist only for the children of stroke groups (see the scene's eraser).
GraphicsStrokeItem* strokeOf(const EraseRecord& record) { return static_cast<GraphicsStrokeItem*>(record.group); }

}  // namespace

bool PageCommand::enterPage() const {
    PageManager* pages = PageManager::instance();
    const int index = pages->indexOfScene(scene_);
    if (index < 0) return false;
    // Compared with the page actually shown, not a remembered index.
    if (pages->currentScene() != scene_) pages->setCurrentIndex(index);
    return true;
}

ItemGroupAddCommand::ItemGroupAddCommand(GraphicsStrokeItem* group, GraphicsScene* scene, QUndoCommand* parent)
    : PageCommand(scene, parent), group_(group) {}

void ItemGroupAddCommand::undo() {
    if (enterPage()) scene_->removeGroup(group_);
}

void ItemGroupAddCommand::redo() {
    if (enterPage()) scene_->addGroup(group_);
}

ItemGroupDeleteCommand::ItemGroupDeleteCommand(GraphicsScene* scene, const QList<GraphicsStrokeItem*>& groups,
                                               QUndoCommand* parent)
    : PageCommand(scene, parent), groups_(groups) {}

void ItemGroupDeleteCommand::undo() {
    if (!enterPage()) return;
    for (GraphicsStrokeItem* g : taken_) scene_->addGroup(g);
    scene_->setBackgroundColor(ToolState::instance()->background());
}

void ItemGroupDeleteCommand::redo() {
    if (!enterPage()) return;
    taken_.clear();
    for (GraphicsStrokeItem* g : groups_) {
        if (g->scene() != scene_) continue;  // off the page already
        scene_->removeGroup(g);
        taken_.append(g);
    }
    scene_->setBackgroundColor(ToolState::instance()->background());
}

ItemGroupMoveCommand::ItemGroupMoveCommand(GraphicsScene* scene, const QList<GraphicsStrokeItem*>& groups,
                                           const QPointF& offset)
    : PageCommand(scene), groups_(groups), offset_(offset) {}

void ItemGroupMoveCommand::undo() {
    if (!enterPage()) return;
    for (GraphicsStrokeItem* g : groups_) g->translateChildren(-offset_.x(), -offset_.y());
    scene_->sceneTools()->transformController()->deactivate();
}

void ItemGroupMoveCommand::redo() {
    if (!enterPage()) return;
    for (GraphicsStrokeItem* g : groups_) g->translateChildren(offset_.x(), offset_.y());
}

ItemGroupResizeCommand::ItemGroupResizeCommand(GraphicsScene* scene, const QList<GraphicsStrokeItem*>& groups,
                                               ItemTransformController* frame, float factor, float applied,
                                               const QPointF& centre, QUndoCommand* parent)
    : PageCommand(scene, parent), groups_(groups), centre_(centre), factor_(factor), frame_(frame), applied_(applied) {}

void ItemGroupResizeCommand::scaleAll(double f) {
    for (GraphicsStrokeItem* g : groups_) g->scaleChildren(f, f, centre_);
    scene_->multiplyZoom(static_cast<float>(f));
    if (frame_) frame_->scaleFrame(f, f, centre_);
}

void ItemGroupResizeCommand::undo() {
    if (!enterPage()) return;
    scaleAll(1.0 / factor_);
    applied_ = factor_;
}

void ItemGroupResizeCommand::redo() {
    if (!enterPage()) return;
    // The gesture scaled the strokes live; the redo run by the push changes nothing.
    if (applied_ == 1.0f) return;
    scaleAll(factor_);
}

PageMoveCommand::PageMoveCommand(GraphicsScene* scene, const QPointF& before, const QPointF& after,
                                 QUndoCommand* parent)
    : PageCommand(scene, parent), move_(after - before) {}

void PageMoveCommand::moveBy(const QPointF& d) {
    const QPointF origin = scene_->sceneRect().topLeft() + d;
    scene_->moveOrigin(origin.x(), origin.y());
}

void PageMoveCommand::undo() {
    if (!enterPage()) return;
    moveBy(-move_);
    applied_ = false;
}

void PageMoveCommand::redo() {
    if (!enterPage() || applied_) return;
    moveBy(move_);
    applied_ = true;
}

ItemEraseCommand::ItemEraseCommand(GraphicsScene* scene, const EraseRecordMap& records)
    : PageCommand(scene), before_(records) {}

ItemEraseCommand::~ItemEraseCommand() {
    qDeleteAll(before_);
    qDeleteAll(after_);
}

QList<GraphicsStrokeItem*> ItemEraseCommand::strokeGroups() const {
    // Records exist only for the children of stroke groups (see the scene's eraser).
    QList<GraphicsStrokeItem*> groups;
    for (const EraseRecord* r : before_) groups.append(strokeOf(*r));
    return groups;
}

void ItemEraseCommand::undo() {
    if (!enterPage()) return;
    qDeleteAll(after_);
    after_.clear();
    for (auto it = before_.cbegin(); it != before_.cend(); ++it) {
        QGraphicsItem* item = it.key();
        const EraseRecord* r = it.value();
        GraphicsStrokeItem* stroke = strokeOf(*r);
        auto* now = new EraseRecord{r->group, item, erasableGeometry(item), stroke->placement()};
        after_.insert(item, now);
        if (item->type() != GraphicsPathItem::Type) continue;
        auto* path = static_cast<GraphicsPathItem*>(item);
        path->setPath(stroke->placedSince(r->placement, r->path));
        path->setGroup(r->group);
        now->inkRevision = path->inkRevision();
        noteStrokeGeometry(r->group);
    }
}

void ItemEraseCommand::redo() {
    if (!enterPage()) return;
    // Empty at the push: the erase is already on the page.
    for (auto it = after_.cbegin(); it != after_.cend(); ++it) {
        QGraphicsItem* item = it.key();
        const EraseRecord* r = it.value();
        if (item->type() != GraphicsPathItem::Type) continue;
        auto* path = static_cast<GraphicsPathItem*>(item);
        GraphicsStrokeItem* stroke = strokeOf(*r);
        const QPainterPath left = stroke->placedSince(r->placement, r->path);
        if (path->inkRevision() == r->inkRevision) {
            // Nothing cut or restored the item since the undo.
            path->setPath(left);
        } else {
            // Other steps cut or restored the item since: the outline now, less
            // what this erase took. An outline only ever loses ink to erases or
            // gets it back from their undos, and every erase applied when this
            // one was made is applied still (the history undoes and redoes in
            // order): what the outline now shares with the one this erase left
            // is the outline now without what this erase cut. Its undo then
            // gives back the outline as it is now.
            EraseRecord* before = before_.value(item);
            before->path = path->path();
            before->placement = stroke->placement();
            // An outline the clipper cannot take stays as it is (pathclip logs it).
            if (const std::optional<QPainterPath> kept =
                    pathclip::combine(before->path, left, pathclip::Op::Intersect, kInkFlattening))
                path->setPath(*kept);
        }
        path->setGroup(r->group);
        noteStrokeGeometry(r->group);
    }
}

}  // namespace UndoRedo
