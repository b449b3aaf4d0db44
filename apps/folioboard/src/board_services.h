#pragma once
// What the drawing core asks of the whiteboard: usage reports go out through the
// bus glue, the user id is the login's, the program's name is "folioboard".
#include "board/canvas/whiteboard_services.h"

class BoardServices : public WhiteboardServices {
 public:
    void datacollect(const std::string& eventId, const std::string& moduleId, const std::string& oid,
                     const std::string& ext) override;
    std::string currentUserId() const override;
    std::string appProcessName() const override { return "folioboard"; }
};
