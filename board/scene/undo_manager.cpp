#include "board/scene/undo_manager.h"

#include <algorithm>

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

void UndoManager::settleShownPage() {
    if (GraphicsScene* scene = PageManager::instance()->currentScene()) {
        scene->endUnderWay();
        scene->sceneTools()->transformController()->deactivate();
    }
}

void UndoManager::push(const std::shared_ptr<QUndoCommand>& command) {
    if (!command) return;
    command->redo();
    append(undoList_, command);
}

void UndoManager::undo() {
    settleShownPage();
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
    settleShownPage();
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
