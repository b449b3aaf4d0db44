#include "board/canvas/canvas_manager.h"

#include <chrono>

#include "board/canvas/ink_data_settings.h"
#include "common/cm_string.h"
#include "logging/clog.h"

using namespace VirtualCanvas;

namespace {

constexpr int kNoBrush = 6;
const char* const kUnknownUser = "FFFFFFFF";

int64_t currentTimeMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool isPenStroke(const CSpirit* s) {
    return dynamic_cast<const CStrokeSpirit*>(s) && !dynamic_cast<const CEraseSpirit*>(s);
}

void engineLogLine(const char* line) { gLog.debug("%s", line); }

}  // namespace

void routeInkEngineLog() { InkEngine::setLogHook(engineLogLine); }

CanvasManager::CanvasManager() : CanvasManager(std::make_unique<Collector>(collectorPrefix())) {}

CanvasManager::CanvasManager(std::unique_ptr<Collector> collector) : collector_(std::move(collector)) {
    routeInkEngineLog();
}

bool CanvasManager::initEngine() {
    if (engineReady_) return true;
    lastError_ = engine_.createInstance();
    if (lastError_ != 0) return false;
    lastError_ = engine_.setParam("speed_weight", cm_format_string("%f", 1.0));
    lastError_ = engine_.setParam("brush_first_point", "0");
    engineReady_ = true;
    return true;
}

int CanvasManager::uninitEngine() { return InkEngine::uninitialize(); }

CCanvas* CanvasManager::currentPage() const { return current_ < 0 ? nullptr : pages_[current_].get(); }

CCanvas* CanvasManager::page(const std::string& id) const {
    const int index = findPage(id);
    return index < 0 ? nullptr : pages_[index].get();
}

int CanvasManager::findPage(const std::string& id) const {
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (pages_[i]->id() == id) return static_cast<int>(i);
    }
    return -1;
}

void CanvasManager::updateHeader(const CCanvas& page, const HeaderFields& f, bool userFix) {
    CollectorDataType::Header h = collector_->header();
    if (f.brushType) h.brush_type = page.brushType();
    if (f.widths) {
        h.stroke_max_width = page.penWidth();
        h.stroke_min_width = page.minWidth();
    }
    if (f.speedWeight) h.speed_weight = page.speedWeight();
    if (f.pageInfo) {
        h.engine_version = page.engineVersion();
        h.time_stamp = currentTimeMs();
        h.user_id = inkDataUserId();
    }
    collector_->setHeader(h);
    if (userFix) fixHeaderUser();
}

void CanvasManager::fixHeaderUser() {
    CollectorDataType::Header h = collector_->header();
    if (h.user_id == kUnknownUser) {
        h.user_id = inkDataUserId();
        collector_->setHeader(h);
    }
}

void CanvasManager::writePageRecord() {
    const CRectF& r = pages_[current_]->rect();
    collector_->setPage(current_, static_cast<int>(r.x1), static_cast<int>(r.y1), static_cast<int>(r.x2),
                        static_cast<int>(r.y2));
}

const std::string* CanvasManager::createCanvas(const CRectF& rect) {
    auto page = std::make_unique<CCanvas>();
    page->create(rect);
    if (!engineReady_ && !initEngine()) return nullptr;  // the page is dropped
    page->setEngine(engine_);
    if (brushType_ != kNoBrush) lastError_ = page->setBrushType(brushType_);
    if (penWidth_ > 0) lastError_ = page->setPenWidth(penWidth_);
    pages_.push_back(std::move(page));
    current_ = static_cast<int>(pages_.size()) - 1;
    const CCanvas& p = *pages_.back();
    if (!inkDataUserId().empty()) {
        HeaderFields f;
        f.brushType = brushType_ != kNoBrush;
        f.widths = penWidth_ > 0;
        f.speedWeight = true;
        f.pageInfo = true;
        updateHeader(p, f, true);
        writePageRecord();
    }
    return &p.id();
}

void CanvasManager::selectCanvas(const std::string& id, const CRectF& rect) {
    const int index = findPage(id);
    if (index < 0) return;
    current_ = index;
    CCanvas& p = *pages_[index];
    p.setRect(rect);
    if (!inkDataUserId().empty()) {
        HeaderFields f;
        f.brushType = f.widths = f.speedWeight = f.pageInfo = true;
        updateHeader(p, f, true);
        writePageRecord();
    }
}

void CanvasManager::switchCanvas(const std::string& id) {
    const int index = findPage(id);
    if (index < 0) return;
    current_ = index;
    CCanvas& p = *pages_[index];
    if (brushType_ != kNoBrush) lastError_ = p.setBrushType(brushType_);
    if (penWidth_ > 0) lastError_ = p.setPenWidth(penWidth_);
    if (!inkDataUserId().empty()) writePageRecord();
}

void CanvasManager::clearCanvas(const std::string& id) {
    for (auto& p : pages_) {
        if (p->id() == id) p->clear();
    }
}

void CanvasManager::setBrushType(const int* type) {
    CCanvas* p = currentPage();
    if (!p || !type) return;
    brushType_ = *type;
    lastError_ = p->setBrushType(*type);
    if (!inkDataUserId().empty()) {
        HeaderFields f;
        f.brushType = true;
        updateHeader(*p, f, true);
    }
}

void CanvasManager::setPenWidth(float width) {
    CCanvas* p = currentPage();
    if (!p) return;
    penWidth_ = width;
    lastError_ = p->setPenWidth(width);
    if (!inkDataUserId().empty()) {
        HeaderFields f;
        f.widths = true;
        updateHeader(*p, f, true);
    }
}

void CanvasManager::setMode(int mode) {
    CCanvas* p = currentPage();
    if (!p) return;
    p->setMode(mode);
    if (!inkDataUserId().empty() && mode == 1) {
        HeaderFields f;
        f.widths = f.brushType = true;
        updateHeader(*p, f, false);
    }
}

void CanvasManager::setPageValues(int a, int b, int c, int d) {
    if (CCanvas* p = currentPage()) p->setPageValues(a, b, c, d);
}

void CanvasManager::setEraserSize(float width, float height) {
    if (CCanvas* p = currentPage()) p->setEraserSize(width, height);
}

void CanvasManager::setEraserShape(float width, float height, float radius) {
    if (CCanvas* p = currentPage()) p->setEraserShape(width, height, radius);
}

void CanvasManager::pan(const CTranslateMatrix& t) {
    if (CCanvas* p = currentPage()) p->pan(t);
}

void CanvasManager::zoom(float cx, float cy, CScaleMatrix& m) {
    if (CCanvas* p = currentPage()) p->zoom(cx, cy, m);
}

void CanvasManager::undo() {
    if (CCanvas* p = currentPage()) p->undo();
}

void CanvasManager::redo() {
    if (CCanvas* p = currentPage()) p->redo();
}

bool CanvasManager::removeSpirit(const std::string& id) {
    CCanvas* p = currentPage();
    return p ? p->removeSpirit(id) : false;
}

bool CanvasManager::releaseSpirit(const std::string& pageId, const std::string& id) {
    CCanvas* p = page(pageId);
    return p && p->releaseSpirit(id);
}

bool CanvasManager::penPoint(const std::string& id, const InkPoint& point, bool last, CStrokeSpirit*& out) {
    out = nullptr;
    CCanvas* p = currentPage();
    if (!p) return false;
    int engineResult = lastError_;  // kept when the engine is not called
    const bool ok = p->penPoint(id, point, last, out, engineResult);
    lastError_ = engineResult;

    if (last && !inkDataUserId().empty()) {
        // The record belongs to this stroke's own spirit: the one stored under
        // the sent id, or the one this sample started. A stroke that never
        // started has no record. Its number is its place on the page counting
        // the spirits let go of (all older than this newest stroke), so that no
        // number is given twice until the page is cleared.
        int index = -1;
        const CSpirit* stroke = p->findSpirit(id, &index);
        if (!stroke && ok && out) stroke = p->findSpirit(out->id(), &index);
        if (stroke && isPenStroke(stroke)) {
            collector_->writeStroke(index + p->releasedCount(),
                                    static_cast<const CStrokeSpirit*>(stroke)->inputPoints(), 1);
            fixHeaderUser();
        }
    }
    return ok;
}

bool CanvasManager::erasePoint(const std::string& id, const InkPoint& point, bool last, CStrokeSpirit*& out) {
    out = nullptr;
    CCanvas* p = currentPage();
    if (!p) {
        gLog.debug("UnCreate Canvas----->>");
        return false;
    }
    return p->erasePoint(id, point, last, out);
}
