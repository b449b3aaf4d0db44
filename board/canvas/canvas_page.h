#pragma once
// One vector page: the spirits drawn on it, pen and eraser sample handling
// through the shared ink engine, and the small history behind undo and redo.
#include <memory>
#include <string>
#include <vector>

#include "board/canvas/geometry.h"
#include "board/canvas/ink_engine.h"
#include "board/canvas/spirits.h"
#include "board/canvas/transforms.h"

namespace VirtualCanvas {

enum HistoryKind { StrokeAdded = 1, ErasePathAdded = 2, PageTransformed = 3, ObjectTransformed = 4 };

class CCanvas {
 public:
    CCanvas() = default;
    CCanvas(const CCanvas&) = delete;
    CCanvas& operator=(const CCanvas&) = delete;

    // Gives the page a new GUID id and its rectangle; returns the id.
    const std::string& create(const CRectF& rect);
    void setRect(const CRectF& rect) { rect_ = rect; }
    void setEngine(const InkEngine& engine);
    int setBrushType(int type);
    int setPenWidth(float width);
    void setMode(int mode) { mode_ = mode; }
    void setPageValues(int a, int b, int c, int d);
    void setEraserSize(float width, float height);
    void setEraserShape(float width, float height, float radius);

    // A pen sample. An empty or unknown id starts a stroke that the page keeps
    // and returns; a stored id continues that stroke and returns a fresh
    // spirit with the new segment, owned by the caller.
    bool penPoint(const std::string& id, const InkPoint& point, bool last, CStrokeSpirit*& out,
                  int& engineResult);
    // An eraser sample, with the same id rule as penPoint.
    bool erasePoint(const std::string& id, const InkPoint& point, bool last, CStrokeSpirit*& out);

    // Takes every spirit with this id out of the page and destroys it.
    bool removeSpirit(const std::string& id);
    // The caller let go of the spirit with this id for good (its stroke can no
    // longer be brought back): taken out and destroyed like removeSpirit, but
    // still counted in the numbers the later strokes are recorded under (the
    // history is left as it is). False when the page holds no such spirit.
    bool releaseSpirit(const std::string& id);
    // The spirits let go of since the page was last cleared.
    int releasedCount() const { return released_; }
    void clear();
    void pan(const CTranslateMatrix& t);
    void zoom(float cx, float cy, CScaleMatrix& m);
    void undo();
    void redo();

    const std::string& id() const { return id_; }
    const CRectF& rect() const { return rect_; }
    int brushType() const { return brushType_; }
    float penWidth() const { return penWidth_; }
    float minWidth() const { return minWidth_; }
    float speedWeight() const { return speedWeight_; }
    const std::string& engineVersion() const { return engineVersion_; }
    int mode() const { return mode_; }
    std::vector<CSpirit*> spirits() const;
    // The stored spirit with this id (ids are unique) and its position in the list.
    CSpirit* findSpirit(const std::string& id, int* index = nullptr) const;
    bool owns(const CSpirit* spirit) const;
    const std::vector<int>& history() const { return history_; }
    int position() const { return position_; }

 private:
    CStrokeSpirit* startStroke(const InkPoint& point, bool last, int& engineResult);
    CEraseSpirit* newEraser() const;
    void record(int kind);

    int mode_ = 1;
    int pageValues_[4] = {255, 0, 0, 0};
    float eraserWidth_ = 0;
    float eraserHeight_ = 0;
    float eraserRadius_ = 0;
    InkEngine engine_;
    std::string id_;
    std::vector<std::unique_ptr<CSpirit>> spirits_;
    std::vector<int> history_;
    int position_ = -1;
    int released_ = 0;
    // A new page agrees with the engine instance's defaults: brush (3).
    int brushType_ = 3;
    float penWidth_ = 0;
    float minWidth_ = 0;
    // No operation sets it; it matches the speed weight the engine is given
    // when it is prepared.
    float speedWeight_ = 1.0f;
    CRectF rect_;
    std::string engineVersion_;
    bool engineAttached_ = false;
};

}  // namespace VirtualCanvas
