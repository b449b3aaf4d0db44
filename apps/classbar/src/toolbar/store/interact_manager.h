#pragma once
// The classroom interactions: their stores (the module-entrance flags and interaction
// states that the bus dispatch writes and the Qt Quick page reads; every setter and
// getter holds the object's mutex) and their commands (interact/: the class check, the
// screen capture, the directives for the interaction software and the usage reports).
#include <mutex>
#include <string>

struct InteractionStatus {
  int mode = 0;
  int status = 0;
  int subMode = -1;
};

class InteractManager {
 public:
  // What the teacher is told when an interaction needs a running class.
  static constexpr const char* kNotInClass = "您当前未开始上课，互动相关功能暂不可用。";

  static InteractManager& instance();
  // The interaction type of a word of the "SendInteractMsg" directive; -1 when unknown.
  static int interactTypeOf(const std::string& word);
  virtual ~InteractManager();

  void setDraftBoxShow(bool on);
  void setQuizShow(bool on);
  void setScreenMonitorShow(bool on);
  void setScreenBroadcastShow(bool on);
  void setLockScreenControlShow(bool on);
  void setShareShow(bool on);
  void setDiscussShow(bool on);
  void setLockScreenState(int state);
  void setScreenBroadcastState(int state);
  // Mode 1 (report or draft box) sets the extended interaction and its kind;
  // every other mode the plain one. Status 1 means running.
  void setInteractionStatus(const InteractionStatus& status);

  bool draftBoxShow() const;
  bool quizShow() const;
  bool screenMonitorShow() const;
  bool screenBroadcastShow() const;
  bool lockScreenControlShow() const;
  bool shareShow() const;
  bool discussShow() const;
  bool interactionShown() const;
  bool extInteractionShown() const;
  int lockScreenState() const;
  int screenBroadcastState() const;
  int extInteractionKind() const;
  // Back to the state of a fresh process: no module shown, no interaction running.
  void reset();

  // Starts interaction `type` (0 to 16, see interact_commands.cpp) with the device
  // text. Callable on any thread: the work is always posted to WndController's thread
  // (also from that thread), so commands run in the order they were requested.
  void sendInteractMsg(int type, const std::string& device);
  // Publishes one "sendQuestion" directive. `extra` is a JSON fragment the code composes
  // (members after "fullScreen", each with its leading comma); the texts are escaped.
  void sendQuestion(const std::string& wtype, const std::string& uuid,
                    const std::string& picPath, const std::string& device,
                    const std::string& extra);
  // Hides the toolbar, grabs the screen into "cache/fullscreen_cut.jpg" below the
  // working folder, writes it shrunk (JPEG quality 20) to "cache/screen_cut_<tick>.jpg"
  // and shows the toolbar again as it was. The absolute path of the shrunk picture, or
  // "" when the grab, a write or the re-encoding failed. GUI thread.
  std::string captureScreen();

 private:
  void runInteractCommand(int type, const std::string& device);

  InteractManager() = default;
  bool get(const bool& field) const;
  int get(const int& field) const;
  void set(bool& field, bool value);
  void set(int& field, int value);

  mutable std::mutex mutex_;
  bool draftBox_ = false;
  bool classQuiz_ = false;
  bool screenMonitor_ = false;
  bool screenBroadcast_ = false;
  bool lockScreenControl_ = false;
  bool fullScreenSharePic_ = false;
  bool discuss_ = false;
  bool interactionShown_ = false;
  bool extInteractionShown_ = false;
  int lockScreenState_ = -1;
  int broadcastState_ = -1;
  int extInteractionKind_ = -1;
};
