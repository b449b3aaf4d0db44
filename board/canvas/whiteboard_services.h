#pragma once
// What the board needs of the whiteboard program it runs in: usage reports to
// the usage collector on the bus, the logged-in user's id and the program's
// name. The whiteboard installs its implementation at start; until then a
// default drops the reports and answers the user id empty and the name of the
// running program.
#include <string>

class WhiteboardServices {
 public:
    virtual ~WhiteboardServices() = default;
    // Sends a usage report (event id, module id, oid, extension as JSON
    // text); dropped when the bus is not up.
    virtual void datacollect(const std::string& eventId, const std::string& moduleId, const std::string& oid,
                             const std::string& ext) = 0;
    virtual std::string currentUserId() const = 0;
    virtual std::string appProcessName() const = 0;
};

WhiteboardServices& whiteboardServices();
// Not owned; must outlive its use. Null restores the default.
void setWhiteboardServices(WhiteboardServices* services);
