// The whiteboard's decoding of bus words: the bus glue's parse and the checked
// reading of the toolbar's words, without a display. A word that is accepted
// must come out in the shapes and ranges the window relies on; anything else
// must be refused without an exception.
#include <cmath>
#include <cstdlib>

#include "apps/boardshell/mq_manager.h"
#include "apps/folioboard/src/mq/toolbar_word.h"
#include "apps/fuzz/bus_frame.h"
#include "kbus/fuzz/fuzz_target.h"

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

void checkPen(const Json::Value& pen) {
    require(pen.isObject());
    if (pen.isMember("type"))
        require(pen["type"].isInt() && (pen["type"].asInt() == 0 || pen["type"].asInt() == 2));
    if (pen.isMember("width")) {
        const double w = pen["width"].asDouble();
        require(std::isfinite(w) && w >= ToolbarRanges::kThicknessMin && w <= ToolbarRanges::kThicknessMax);
    }
    if (pen.isMember("widthIndex"))
        require(pen["widthIndex"].isInt());
    if (pen.isMember("color"))
        require(pen["color"].isString() && pen["color"].asString().size() == 7);
}

void checkEraser(const Json::Value& eraser) {
    require(eraser.isObject());
    require(eraser.isMember("width") == eraser.isMember("height"));
    for (const char* side : {"width", "height"})
        if (eraser.isMember(side)) {
            const int v = eraser[side].asInt();
            require(v >= ToolbarRanges::kEraserSideMin && v <= ToolbarRanges::kEraserSideMax);
        }
    if (eraser.isMember("index"))
        require(eraser["index"].isInt());
}

void onWord(const std::string& key, Json::Value& value) {
    if (key != "toolbar")
        return;
    ToolbarWord word;
    std::string fault;
    if (!decodeToolbarWord(value, &word, &fault)) {
        require(!fault.empty());
        return;
    }
    if (word.toolWord) {
        checkPen(word.pen);
        checkEraser(word.eraser);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const topics[] = {"shared-bussiness-0", "toolbar-state-persistent", "toolbar-display-status",
                                         "AIBoard"};
    static MQManager* mq = [] {
        auto* m = new MQManager;
        m->setMessageCallback(onWord);
        return m;
    }();
    KBUS::kbus_requestMsg frame;
    std::string type;
    if (busfuzz::frameOf(data, size, topics, 4, &frame, &type))
        mq->onRead(frame);
    return 0;
}
