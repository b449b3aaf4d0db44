#include "board/scene/tool_state.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "board/canvas/canvas_message.h"
#include "board/scene/board_link.h"
#include "board/scene/graphics_scene.h"
#include "board/scene/graphics_view.h"

namespace {

std::atomic<ToolState*> g_state{nullptr};
std::mutex g_stateMutex;

// Deletes the record when the process exits.
struct StateGuard {
    ~StateGuard() { delete g_state.exchange(nullptr); }
} g_guard;

}  // namespace

ToolState* ToolState::instance() {
    ToolState* s = g_state.load(std::memory_order_acquire);
    if (!s) {
        std::lock_guard<std::mutex> lock(g_stateMutex);
        s = g_state.load(std::memory_order_relaxed);
        if (!s) {
            s = new ToolState;
            g_state.store(s, std::memory_order_release);
        }
    }
    return s;
}

int canvasModeOf(ToolMode tool) {
    switch (tool) {
        case ToolMode::Pen: return 1;
        case ToolMode::Eraser: return 2;
        default: return 0;
    }
}

void ToolState::setTool(ToolMode tool) {
    if (busy_) {
        // A stroke always ends with the tool it started with.
        toolWaiting_ = true;
        waitingTool_ = tool;
        return;
    }
    toolWaiting_ = false;
    tool_ = tool;
    int mode = canvasModeOf(tool);
    sendCanvasMessage(SetMode, &mode);
    if (view_) {
        if (GraphicsScene* scene = view_->graphicsScene()) scene->applyTool();
    }
}

void ToolState::setBusy(bool busy) {
    busy_ = busy;
    if (!busy_ && toolWaiting_) setTool(waitingTool_);
}

void ToolState::setPenWidth(float width) {
    style_.penWidth = width;
    sendCanvasMessage(SetPenWidth, &width);
}

void ToolState::setBrushType(int type) {
    brushType_ = type;
    sendCanvasMessage(SetBrushType, &type);
}

void ToolState::sendEraserSize() {
    float size[2] = {static_cast<float>(style_.eraserWidth), static_cast<float>(style_.eraserHeight)};
    sendCanvasMessage(SetEraserSize, size);
}

void ToolState::setEraserWidth(int width) {
    style_.eraserWidth = width;
    sendEraserSize();
}

void ToolState::setEraserHeight(int height) {
    style_.eraserHeight = height;
    sendEraserSize();
}

void ToolState::setBackground(int variant, const QColor& colour) {
    background_ = colour;
    backgroundVariant_ = variant != 0;
}
