// The whiteboard's services as the board reaches them: a recording stand-in
// replaces the default and is removed again.
#include <gtest/gtest.h>

#include "board/canvas/whiteboard_services.h"

namespace {

struct RecordingServices : WhiteboardServices {
    void datacollect(const std::string& eventId, const std::string& moduleId, const std::string& oid,
                     const std::string& ext) override {
        reports.push_back(eventId + "|" + moduleId + "|" + oid + "|" + ext);
    }
    std::string currentUserId() const override { return "uid-7"; }
    std::string appProcessName() const override { return "folioboard"; }
    std::vector<std::string> reports;
};

}  // namespace

TEST(CanvasWhiteboardServices, InstalledServicesServeTheBoardUntilRemoved) {
    whiteboardServices().datacollect("e", "m", "o", "");  // the default drops it
    EXPECT_EQ(whiteboardServices().currentUserId(), "");
    EXPECT_EQ(whiteboardServices().appProcessName(), "boardcanvas_model_test");

    RecordingServices rec;
    setWhiteboardServices(&rec);
    whiteboardServices().datacollect("ev1", "mod", whiteboardServices().currentUserId(), "{\"a\":1}");
    EXPECT_EQ(rec.reports, (std::vector<std::string>{"ev1|mod|uid-7|{\"a\":1}"}));
    EXPECT_EQ(whiteboardServices().appProcessName(), "folioboard");

    setWhiteboardServices(nullptr);
    EXPECT_EQ(whiteboardServices().currentUserId(), "");
}
