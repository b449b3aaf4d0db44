#pragma once
// The single entry into the vector model: every command record goes through
// handleMessage, which turns it into one canvas manager operation.
//
// Ownership of the spirit that PenPoint and ErasePoint return: when the id
// sent was empty or named no stored spirit, the returned spirit is the new
// stroke or eraser path, stored and owned by the page (its id is the id to
// send with the following points). When the id named a stored spirit, the
// returned spirit carries that same id and only the new segment's shapes; the
// caller owns it and deletes it after drawing. So: a returned id equal to the
// non-empty id sent means "yours to delete".
#include <memory>
#include <mutex>

#include "board/canvas/canvas_manager.h"
#include "board/canvas/canvas_message.h"

class CanvasFacade {
 public:
    // The process-wide facade, created by the first caller.
    static CanvasFacade* instance();

    // A facade over a manager of the caller's (tests, tools).
    explicit CanvasFacade(std::unique_ptr<CanvasManager> manager);
    CanvasFacade(const CanvasFacade&) = delete;
    CanvasFacade& operator=(const CanvasFacade&) = delete;

    void* handleMessage(const CanvasMessage& message);
    int lastError() const { return manager_->lastError(); }
    static int uninitEngine();

    CanvasManager& manager() { return *manager_; }

 private:
    void* pointCommand(const CanvasMessage& m, bool pen);

    std::unique_ptr<CanvasManager> manager_;
};
