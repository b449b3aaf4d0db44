#include "board/scene/undo_manager.h"

#include <algorithm>

#include <QSet>

#include "board/scene/graphics_scene.h"
#include "board/scene/page_manager.h"
#include "board/scene/scene_tools.h"
#include "board/scene/transform_controller.h"
#include "board/scene/undo_commands.h"

UndoManager* UndoManager::instance() {
    static UndoManager manager;  // GUI thread only
    return &manager;
}

void UndoManager::append(std::deque<std::shared_ptr<QUndoCommand>>& list, const std::shared_ptr<QUndoCommand>& c) {
    list.push_back(c);
    while (static_cast<int>(list.size()) > kLimit) {
        const std::shared_ptr<QUndoCommand> oldest = list.front();
        list.pop_front();
        release(oldest);
    }
}

void UndoManager::release(const std::shared_ptr<QUndoCommand>& command) {
    // An obsolete command's page is gone (a page takes its commands out of the
    // lists as it goes).
    if (command->isObsolete()) return;
    if (auto* pageCommand = dynamic_cast<UndoRedo::PageCommand*>(command.get())) {
        pageCommand->scene()->releaseCommand(command);
    }
}

void UndoManager::hideShownFrame() {
    if (GraphicsScene* scene = PageManager::instance()->currentScene()) {
        scene->sceneTools()->transformController()->deactivate();
    }
}

void UndoManager::push(const std::shared_ptr<QUndoCommand>& command) {
    if (!command) return;
    command->redo();
    dropStaleRedos(*command);
    append(undoList_, command);
}

void UndoManager::dropStaleRedos(const QUndoCommand& edit) {
    if (redoList_.empty()) return;
    const auto* changed = dynamic_cast<const UndoRedo::PageCommand*>(&edit);
    if (!changed) return;
    const QList<GraphicsStrokeItem*> touched = changed->strokeGroups();
    if (touched.isEmpty()) return;
    const QSet<GraphicsStrokeItem*> strokes(touched.begin(), touched.end());
    for (auto it = redoList_.begin(); it != redoList_.end();) {
        const auto* undone = dynamic_cast<const UndoRedo::PageCommand*>(it->get());
        bool stale = false;
        if (undone && undone->scene() == changed->scene()) {
            for (GraphicsStrokeItem* g : undone->strokeGroups()) {
                if (strokes.contains(g)) {
                    stale = true;
                    break;
                }
            }
        }
        if (!stale) {
            ++it;
            continue;
        }
        const std::shared_ptr<QUndoCommand> gone = *it;
        it = redoList_.erase(it);
        release(gone);
        gone->setObsolete(true);
    }
}

void UndoManager::undo() {
    hideShownFrame();
    while (!undoList_.empty()) {
        std::shared_ptr<QUndoCommand> c = undoList_.back();
        undoList_.pop_back();
        if (c->isObsolete()) continue;
        c->undo();
        append(redoList_, c);
        return;
    }
}

void UndoManager::redo() {
    hideShownFrame();
    while (!redoList_.empty()) {
        std::shared_ptr<QUndoCommand> c = redoList_.back();
        redoList_.pop_back();
        if (c->isObsolete()) continue;
        c->redo();
        append(undoList_, c);
        return;
    }
}

void UndoManager::removeCommand(const std::shared_ptr<QUndoCommand>& command) {
    for (auto* list : {&undoList_, &redoList_}) {
        auto it = std::find(list->begin(), list->end(), command);
        if (it != list->end()) list->erase(it);
    }
}
