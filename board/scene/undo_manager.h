#pragma once
// The board's history of edits across all pages: two bounded lists of shared
// commands. A command is also held by the scene of its page, which marks it
// obsolete and takes it out of the lists when the page goes away.
#include <deque>
#include <memory>

#include <QUndoCommand>

class UndoManager {
 public:
    static constexpr int kLimit = 30;

    static UndoManager* instance();

    // Runs the command's redo and appends it to the undo list. The redo list
    // stays: what was undone before a new edit can still be redone after it
    // (each step's redo applies to the strokes as they are then).
    void push(const std::shared_ptr<QUndoCommand>& command);
    // Both first end what is under way on the page shown (a pen or eraser
    // stroke, a pinch, a pan, a drag) as its release or end would, with its own
    // step, then act on the newest step.
    void undo();
    void redo();
    void removeCommand(const std::shared_ptr<QUndoCommand>& command);

    int undoCount() const { return static_cast<int>(undoList_.size()); }
    int redoCount() const { return static_cast<int>(redoList_.size()); }
    const std::deque<std::shared_ptr<QUndoCommand>>& undoList() const { return undoList_; }
    const std::deque<std::shared_ptr<QUndoCommand>>& redoList() const { return redoList_; }

 private:
    UndoManager() = default;
    static void append(std::deque<std::shared_ptr<QUndoCommand>>& list, const std::shared_ptr<QUndoCommand>& c);
    // A command that left the lists for good (dropped beyond the limit of the
    // list that held it: a command is in one list at a time) goes back to its
    // page, which may then free the strokes only that command could bring back.
    static void release(const std::shared_ptr<QUndoCommand>& command);
    // Ends what is under way on the page shown and hides its selection frame.
    static void settleShownPage();

    std::deque<std::shared_ptr<QUndoCommand>> undoList_;
    std::deque<std::shared_ptr<QUndoCommand>> redoList_;
};
