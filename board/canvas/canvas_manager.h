#pragma once
// The one object behind the canvas facade: the vector pages with the current
// one, the shared ink engine instance, the pen settings that new and
// re-selected pages inherit, and the ink data records handed to the collector.
#include <memory>
#include <string>
#include <vector>

#include "board/canvas/canvas_page.h"
#include "board/canvas/collector.h"
#include "board/canvas/ink_engine.h"

// Sends the ink engine client's failure lines to the board's text log; the
// manager does it on construction, start-up code that calls the engine
// earlier does it first.
void routeInkEngineLog();

class CanvasManager {
 public:
    // Creates the collector with the process-wide collector prefix.
    CanvasManager();
    explicit CanvasManager(std::unique_ptr<Collector> collector);
    CanvasManager(const CanvasManager&) = delete;
    CanvasManager& operator=(const CanvasManager&) = delete;

    int lastError() const { return lastError_; }
    bool initEngine();
    static int uninitEngine();

    void setMode(int mode);
    void setBrushType(const int* type);
    void setPenWidth(float width);
    void setPageValues(int a, int b, int c, int d);
    void setEraserSize(float width, float height);
    void setEraserShape(float width, float height, float radius);
    bool penPoint(const std::string& id, const InkPoint& point, bool last, VirtualCanvas::CStrokeSpirit*& out);
    bool erasePoint(const std::string& id, const InkPoint& point, bool last, VirtualCanvas::CStrokeSpirit*& out);
    void pan(const VirtualCanvas::CTranslateMatrix& t);
    void zoom(float cx, float cy, VirtualCanvas::CScaleMatrix& m);
    void undo();
    void redo();
    const std::string* createCanvas(const VirtualCanvas::CRectF& rect);
    void selectCanvas(const std::string& id, const VirtualCanvas::CRectF& rect);
    void switchCanvas(const std::string& id);
    void clearCanvas(const std::string& id);
    bool removeSpirit(const std::string& id);
    // The spirit with this id leaves the page with this id (shown or not) for
    // good: see CCanvas::releaseSpirit.
    bool releaseSpirit(const std::string& pageId, const std::string& id);

    VirtualCanvas::CCanvas* currentPage() const;
    // The page with this id, or null.
    VirtualCanvas::CCanvas* page(const std::string& id) const;
    int currentIndex() const { return current_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    Collector& collector() { return *collector_; }

 private:
    struct HeaderFields {
        bool brushType = false;
        bool widths = false;
        bool speedWeight = false;
        bool pageInfo = false;  // engine version, time stamp, user id
    };
    void updateHeader(const VirtualCanvas::CCanvas& page, const HeaderFields& fields, bool userFix);
    void fixHeaderUser();
    void writePageRecord();
    int findPage(const std::string& id) const;

    std::vector<std::unique_ptr<VirtualCanvas::CCanvas>> pages_;
    int current_ = -1;
    std::unique_ptr<Collector> collector_;
    InkEngine engine_;
    bool engineReady_ = false;
    int brushType_ = 6;  // 6: never set while a page was current
    float penWidth_ = 0;
    int lastError_ = 0;
};
