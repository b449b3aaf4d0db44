#include "board/scene/board_link.h"

#include <atomic>

#include "board/canvas/whiteboard_services.h"

namespace {

std::atomic<CanvasFacade*> g_facade{nullptr};

class UptimeClock : public platform::Clock {
 public:
    int64_t now_ms() const override { return platform::uptime_ms(); }
};

UptimeClock g_uptime;
std::atomic<const platform::Clock*> g_clock{&g_uptime};

}  // namespace

CanvasFacade& boardFacade() {
    CanvasFacade* f = g_facade.load();
    return f ? *f : *CanvasFacade::instance();
}

void setBoardFacade(CanvasFacade* facade) { g_facade.store(facade); }

void* sendCanvasMessage(int type, void* p, void* q, void* extra) {
    CanvasMessage m;
    m.type = type;
    m.p = p;
    m.q = q;
    m.extra = extra;
    return boardFacade().handleMessage(m);
}

const platform::Clock& boardClock() { return *g_clock.load(); }

void setBoardClock(const platform::Clock* clock) { g_clock.store(clock ? clock : &g_uptime); }

void sendUsageEvent(const std::string& eventId, const std::string& ext) {
    WhiteboardServices& services = whiteboardServices();
    services.datacollect(eventId, "0000001C", services.currentUserId(), ext);
}
