// The writing board's handling of bus words with no window yet: the bus glue's
// parse and the board's checked reading, without a display. No word may throw,
// and the toolbar height it keeps is never negative.
#include <cstdlib>

#include "apps/boardshell/mq_manager.h"
#include "apps/fuzz/bus_frame.h"
#include "apps/overlayboard/src/board_messages.h"
#include "kbus/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const topics[] = {"shared-bussiness-0", "toolbar-display-status", "AIBoard"};
    static BoardMessages* messages = new BoardMessages;
    static MQManager* mq = [] {
        auto* m = new MQManager;
        m->setMessageCallback([](const std::string& key, Json::Value& value) { messages->onMessage(key, value); });
        return m;
    }();
    KBUS::kbus_requestMsg frame;
    std::string type;
    if (busfuzz::frameOf(data, size, topics, 3, &frame, &type))
        mq->onRead(frame);
    const int height = messages->toolbarFullHeight();
    if (height < 0)
        std::abort();
    return 0;
}
