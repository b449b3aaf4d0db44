#pragma once
// What the focus window sends to the bus. IPCMsgHandler is the program's
// implementation; tests record the calls.
#include <string>

namespace spotlight {

class BusSender {
 public:
  virtual ~BusSender() = default;
  // Toolbar directives by code: 1324 show the toolbar, 1326 select tool,
  // 1327 clear the screen; other codes send nothing.
  virtual void sendToolbarDirective(int code) = 0;
  // Usage event of the focus tool's module.
  virtual void datacollect(const std::string& eventid, const std::string& oid) = 0;
  // A business message of the given type to "shared-bussiness-0".
  virtual void sendBusinessMsg(const std::string& type, const std::string& data) = 0;
  // Asks the whiteboard to insert the picture at the given place (screen pixels at 96 dpi).
  virtual void insertImageToBoard(const std::string& path, int left, int top, int width,
                                  int height) = 0;
  // Sends the picture to the class as a question of the given kind; `extra` is
  // appended inside "arg" (already JSON, starting with a comma, or empty).
  virtual void sendQuestion(const std::string& wtype, const std::string& picPath,
                            const std::string& extra) = 0;
  // Shares the picture with the class.
  virtual void sharePicture(const std::string& picPath) = 0;
};

}  // namespace spotlight
