#include "board/canvas/canvas_page.h"

#include <algorithm>

#include "common/cm_string.h"
#include "logging/clog.h"

namespace VirtualCanvas {

namespace {

InkPoint storedSample(const InkPoint& point, bool last) {
    InkPoint p = point;
    p.end = last;
    return p;
}

template <typename T>
bool setFirstMatching(boost::any& a, bool from, bool to) {
    if (T* t = boost::any_cast<T>(&a)) {
        if (t->isActive() == from) {
            t->setActive(to);
            return true;
        }
    }
    return false;
}

// Switches the first transform (walking forward or backward) whose state is
// `from` and whose kind is accepted; rotations only when `withRotation`.
bool switchTransform(std::vector<boost::any>& list, bool backward, bool from, bool withRotation) {
    const std::size_t n = list.size();
    for (std::size_t k = 0; k < n; ++k) {
        boost::any& a = list[backward ? n - 1 - k : k];
        if (setFirstMatching<CTranslateMatrix>(a, from, !from)) return true;
        if (setFirstMatching<CScaleMatrix>(a, from, !from)) return true;
        if (withRotation && setFirstMatching<CRotateMatrix>(a, from, !from)) return true;
    }
    return false;
}

}  // namespace

const std::string& CCanvas::create(const CRectF& rect) {
    id_ = cm_new_guid_string();
    rect_ = rect;
    return id_;
}

void CCanvas::setEngine(const InkEngine& engine) {
    engine_ = engine;
    engineVersion_ = engine_.getVersion();
    engineAttached_ = true;
}

int CCanvas::setBrushType(int type) {
    brushType_ = type;
    return engine_.setParam("brush_type", cm_format_string("%d", type));
}

int CCanvas::setPenWidth(float width) {
    penWidth_ = width;
    minWidth_ = width * (brushType_ == 3 ? 0.2f : 0.1f);
    engine_.setParam("stroke_max_width", cm_format_string("%f", penWidth_));
    return engine_.setParam("stroke_min_width", cm_format_string("%f", minWidth_));
}

void CCanvas::setPageValues(int a, int b, int c, int d) {
    pageValues_[0] = a;
    pageValues_[1] = b;
    pageValues_[2] = c;
    pageValues_[3] = d;
}

void CCanvas::setEraserSize(float width, float height) { setEraserShape(width, height, 0); }

void CCanvas::setEraserShape(float width, float height, float radius) {
    eraserWidth_ = width;
    eraserHeight_ = height;
    eraserRadius_ = radius;
}

std::vector<CSpirit*> CCanvas::spirits() const {
    std::vector<CSpirit*> list;
    list.reserve(spirits_.size());
    for (const auto& s : spirits_) list.push_back(s.get());
    return list;
}

CSpirit* CCanvas::findSpirit(const std::string& id, int* index) const {
    if (id.empty()) return nullptr;
    // Ids are unique, and the spirit asked for is nearly always the one being
    // drawn, the newest: the search starts at the end.
    for (std::size_t i = spirits_.size(); i-- > 0;) {
        if (spirits_[i]->id() == id) {
            if (index) *index = static_cast<int>(i);
            return spirits_[i].get();
        }
    }
    return nullptr;
}

bool CCanvas::owns(const CSpirit* spirit) const {
    for (const auto& s : spirits_) {
        if (s.get() == spirit) return true;
    }
    return false;
}

void CCanvas::record(int kind) {
    history_.push_back(kind);
    ++position_;
}

CStrokeSpirit* CCanvas::startStroke(const InkPoint& point, bool last, int& engineResult) {
    std::unique_ptr<CStrokeSpirit> spirit(newStrokeSpirit(brushType_));
    if (!spirit) return nullptr;
    spirit->setId(cm_new_guid_string());
    std::vector<InkPoint> output = spirit->processPoint(point, last, engine_, engineResult);
    if (output.empty() || !spirit->buildGraphs(output)) return nullptr;
    spirit->addInput(storedSample(point, last));
    return spirit.release();
}

bool CCanvas::penPoint(const std::string& id, const InkPoint& point, bool last, CStrokeSpirit*& out,
                       int& engineResult) {
    out = nullptr;
    auto* stored = dynamic_cast<CStrokeSpirit*>(findSpirit(id));
    if (!stored) {
        CStrokeSpirit* spirit = startStroke(point, last, engineResult);
        if (!spirit) return false;
        spirits_.emplace_back(spirit);
        record(StrokeAdded);
        out = spirit;
        return true;
    }

    std::unique_ptr<CStrokeSpirit> fresh(newStrokeSpirit(brushType_));
    bool ok = false;
    if (fresh) {
        fresh->setId(stored->id());
        std::vector<InkPoint> output = stored->processPoint(point, last, engine_, engineResult);
        ok = fresh->buildGraphs(output);
    }
    if (ok) stored->addInput(storedSample(point, last));
    // A stroke ends here even when its last sample added nothing: its last
    // kept sample carries the end mark.
    if (last && !stored->inputPoints().empty()) stored->inputList().back().end = true;
    if (last) stored->inputList().shrink_to_fit();  // kept as long as the page: no room to grow
    if (!ok) return false;
    out = fresh.release();
    return true;
}

CEraseSpirit* CCanvas::newEraser() const {
    if (eraserRadius_ != 0) return new CRoundRectEraseSpirit(eraserWidth_, eraserHeight_, eraserRadius_);
    return new CRectEraseSpirit(eraserWidth_, eraserHeight_);
}

bool CCanvas::erasePoint(const std::string& id, const InkPoint& point, bool last, CStrokeSpirit*& out) {
    out = nullptr;
    if (spirits_.empty()) {
        gLog.debug("No spirit-------->>");
        return false;
    }
    InkPoint sample;
    sample.x = point.x;
    sample.y = point.y;
    sample.end = last;

    auto* stored = dynamic_cast<CEraseSpirit*>(findSpirit(id));
    if (!stored) {
        CEraseSpirit* path = newEraser();
        path->addCentre(point, last);
        path->setId(cm_new_guid_string());
        path->addInput(sample);
        path->buildEraseGraphs();
        spirits_.emplace_back(path);
        record(ErasePathAdded);
        out = path;
        return true;
    }

    CEraseSpirit* fresh = newEraser();
    InkPoint from;
    from.x = stored->lastCentre().first;
    from.y = stored->lastCentre().second;
    fresh->addCentre(from, false);
    fresh->addCentre(point, last);
    fresh->buildEraseGraphs();
    fresh->setId(stored->id());
    stored->addInput(sample);
    stored->addCentre(point, last);
    out = fresh;
    return true;
}

bool CCanvas::removeSpirit(const std::string& id) {
    for (auto it = spirits_.begin(); it != spirits_.end();) {
        if ((*it)->id() == id) {
            it = spirits_.erase(it);
        } else {
            ++it;
        }
    }
    return true;
}

bool CCanvas::releaseSpirit(const std::string& id) {
    // Ids are unique, and the strokes let go of are mostly the oldest ones,
    // handed over in the order they were drawn: the search starts at the front.
    const auto it = std::find_if(spirits_.begin(), spirits_.end(),
                                 [&id](const std::unique_ptr<CSpirit>& s) { return s->id() == id; });
    if (it == spirits_.end()) return false;
    spirits_.erase(it);
    ++released_;
    return true;
}

void CCanvas::clear() {
    spirits_.clear();
    history_.clear();
    position_ = -1;
    released_ = 0;
}

void CCanvas::pan(const CTranslateMatrix& t) {
    if (spirits_.empty()) return;
    for (auto& s : spirits_) s->addTransform(t);
    record(PageTransformed);
}

void CCanvas::zoom(float cx, float cy, CScaleMatrix& m) {
    m.setCentre(cx, cy);
    if (spirits_.empty()) return;
    for (auto& s : spirits_) s->addTransform(m);
    record(PageTransformed);
}

void CCanvas::undo() {
    if (history_.empty() || position_ < 0 || position_ >= static_cast<int>(history_.size())) return;
    switch (history_[position_]) {
        case StrokeAdded:
        case ErasePathAdded:
            for (auto it = spirits_.rbegin(); it != spirits_.rend(); ++it) {
                if ((*it)->isVisible()) {
                    (*it)->setVisible(false);
                    break;
                }
            }
            break;
        case PageTransformed:
            for (auto it = spirits_.rbegin(); it != spirits_.rend(); ++it) {
                if ((*it)->isVisible()) switchTransform((*it)->transformList(), true, true, false);
            }
            break;
        case ObjectTransformed:
            for (auto it = spirits_.rbegin(); it != spirits_.rend(); ++it) {
                if ((*it)->isVisible()) {
                    switchTransform((*it)->transformList(), true, true, true);
                    break;
                }
            }
            break;
        default: break;
    }
    --position_;
}

void CCanvas::redo() {
    if (position_ + 1 >= static_cast<int>(history_.size())) return;
    switch (history_[position_ + 1]) {
        case StrokeAdded:
        case ErasePathAdded:
            for (auto& s : spirits_) {
                if (!s->isVisible()) {
                    s->setVisible(true);
                    break;
                }
            }
            break;
        case PageTransformed:
            for (auto& s : spirits_) {
                if (s->isVisible()) switchTransform(s->transformList(), false, false, false);
            }
            break;
        case ObjectTransformed:
            for (auto& s : spirits_) {
                if (s->isVisible()) {
                    switchTransform(s->transformList(), false, false, true);
                    break;
                }
            }
            break;
        default: break;
    }
    ++position_;
}

}  // namespace VirtualCanvas
