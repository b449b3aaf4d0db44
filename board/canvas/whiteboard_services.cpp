#include "board/canvas/whiteboard_services.h"

#include <atomic>

#include "platform/paths.h"

namespace {

class DefaultServices : public WhiteboardServices {
 public:
    void datacollect(const std::string&, const std::string&, const std::string&, const std::string&) override {}
    std::string currentUserId() const override { return std::string(); }
    std::string appProcessName() const override { return platform::program_name(); }
};

DefaultServices g_default;
std::atomic<WhiteboardServices*> g_services{&g_default};

}  // namespace

WhiteboardServices& whiteboardServices() { return *g_services.load(); }

void setWhiteboardServices(WhiteboardServices* services) { g_services.store(services ? services : &g_default); }
