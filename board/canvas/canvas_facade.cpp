#include "board/canvas/canvas_facade.h"

#include <atomic>
#include <string>

#include "logging/clog.h"

using namespace VirtualCanvas;

namespace {

std::atomic<CanvasFacade*> g_instance{nullptr};
std::mutex g_instanceMutex;

template <typename T>
T& operand(void* p) {
    return *static_cast<T*>(p);
}

const float* floats(void* p) { return static_cast<const float*>(p); }

}  // namespace

CanvasFacade* CanvasFacade::instance() {
    CanvasFacade* f = g_instance.load(std::memory_order_acquire);
    if (!f) {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        f = g_instance.load(std::memory_order_relaxed);
        if (!f) {
            f = new CanvasFacade(std::make_unique<CanvasManager>());
            g_instance.store(f, std::memory_order_release);
        }
    }
    return f;
}

CanvasFacade::CanvasFacade(std::unique_ptr<CanvasManager> manager) : manager_(std::move(manager)) {}

int CanvasFacade::uninitEngine() { return CanvasManager::uninitEngine(); }

void* CanvasFacade::pointCommand(const CanvasMessage& m, bool pen) {
    if (!m.p || !m.q || !m.extra) return nullptr;
    const std::string& id = operand<std::string>(m.extra);
    const InkPoint& point = operand<InkPoint>(m.p);
    const bool last = operand<bool>(m.q);
    CStrokeSpirit* spirit = nullptr;
    const bool ok = pen ? manager_->penPoint(id, point, last, spirit) : manager_->erasePoint(id, point, last, spirit);
    if (ok) return spirit;
    // Only a spirit the caller would own may be deleted here; a stored one
    // belongs to its page.
    if (spirit && !id.empty() && spirit->id() == id) delete spirit;
    return nullptr;
}

void* CanvasFacade::handleMessage(const CanvasMessage& m) {
    CanvasManager& mgr = *manager_;
    switch (m.type) {
        case SetMode:
            if (m.p) mgr.setMode(operand<int>(m.p));
            return nullptr;
        case SetPen:
            if (m.p && m.q) {
                mgr.setBrushType(static_cast<const int*>(m.p));
                mgr.setPenWidth(operand<float>(m.q));
            }
            return nullptr;
        case SetBrushType:
            if (m.p) mgr.setBrushType(static_cast<const int*>(m.p));
            return nullptr;
        case SetPenWidth:
            if (m.p) mgr.setPenWidth(operand<float>(m.p));
            return nullptr;
        case SetPageValues:
            if (m.p) {
                const int* v = static_cast<const int*>(m.p);
                mgr.setPageValues(v[0], v[1], v[2], v[3]);
            }
            return nullptr;
        case SetEraserSize:
            if (m.p) mgr.setEraserSize(floats(m.p)[0], floats(m.p)[1]);
            return nullptr;
        case PenPoint: return pointCommand(m, true);
        case ErasePoint: return pointCommand(m, false);
        case PanCanvas:
            if (m.p) {
                const auto& t = operand<CTranslateMatrix>(m.p);
                gLog.debug("画布平移-->>offsetX=%f,offsetY=%f", t.dx(), t.dy());
                mgr.pan(t);
            }
            return nullptr;
        case ZoomCanvas:
            if (m.p && m.q) {
                auto& s = operand<CScaleMatrix>(m.p);
                const float* c = floats(m.q);
                gLog.debug("画布缩放-->>中心点x=%f,y=%f, 缩放比例X=%f,Y=%f", c[0], c[1], s.sx(), s.sy());
                mgr.zoom(c[0], c[1], s);
            }
            return nullptr;
        case MoveObject:
            if (m.p && m.q) {
                const auto& t = operand<CTranslateMatrix>(m.q);
                gLog.debug("对象平移-->>id=%s, offsetX=%f, offsetY=%f", operand<std::string>(m.p).c_str(), t.dx(),
                           t.dy());
            }
            return nullptr;
        case ScaleObject:
            if (m.p && m.q && m.extra) {
                const auto& s = operand<CScaleMatrix>(m.q);
                const float* c = floats(m.extra);
                gLog.debug("对象缩放-->>id=%s, 中心点x=%f,y=%f, 缩放比例X=%f,Y=%f", operand<std::string>(m.p).c_str(),
                           c[0], c[1], s.sx(), s.sy());
            }
            return nullptr;
        case RotateObject:
            if (m.p && m.q && m.extra) {
                const auto& r = operand<CRotateMatrix>(m.q);
                const float* c = floats(m.extra);
                gLog.debug("对象旋转-->>id=%s, 中心点x=%f,y=%f, 旋转角度=%f", operand<std::string>(m.p).c_str(), c[0],
                           c[1], r.angle());
            }
            return nullptr;
        case ClearCanvas:
            if (m.p) mgr.clearCanvas(operand<std::string>(m.p));
            return nullptr;
        case Undo:
            gLog.debug("撤销------------->>");
            mgr.undo();
            return nullptr;
        case Redo:
            gLog.debug("重做-------------->");
            mgr.redo();
            return nullptr;
        case CreateCanvas: {
            if (!m.p) return nullptr;
            const std::string* id = mgr.createCanvas(operand<CRectF>(m.p));
            return const_cast<std::string*>(id);
        }
        case SelectCanvas:
            if (m.p && m.q) mgr.selectCanvas(operand<std::string>(m.p), operand<CRectF>(m.q));
            return nullptr;
        case SwitchCanvas:
            if (m.p) mgr.switchCanvas(operand<std::string>(m.p));
            return nullptr;
        case RemoveSpirit:
            if (m.p && m.q) {
                mgr.releaseSpirit(operand<std::string>(m.q), operand<std::string>(m.p));
            } else if (m.p) {
                mgr.removeSpirit(operand<std::string>(m.p));
            }
            return nullptr;
        case SetEraserShape:
            if (m.p && m.q) mgr.setEraserShape(floats(m.p)[0], floats(m.p)[1], operand<float>(m.q));
            return nullptr;
        case 11: return nullptr;
        default:
            gLog.warn("Message type is error, type = %d", m.type);
            return nullptr;
    }
}
