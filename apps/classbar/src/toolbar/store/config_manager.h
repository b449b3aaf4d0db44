#pragma once
// The settings that come from outside the toolbar: the suite's data root (from the
// registry), the client and assistant modes (from the package description and the
// assistant-mode file), and two values kept per teacher in
// "<data root>/LoginUser/<user id>.data": whether the focus tool starts for the
// first time, and the interaction "mark" switch.
//
// loadUserSettings runs on the bus thread, the readers on the GUI thread: the
// object's own mutex guards the per-user values. It calls no other store.
#include <mutex>
#include <string>

class ConfigManager {
 public:
  static ConfigManager& instance();

  // Data root: the registry value "ProgramData" of "SOFTWARE\Melnis" (current
  // user) without double quotes, followed by "/melnis". Read by the constructor;
  // reading again replaces it.
  void readDataRoot();
  std::string dataRoot() const;

  // Reads the modes from "<programDir>/../../package.json" and, when that exists,
  // from "<data root>/AssistantMode/assistantMode.json".
  void handleConfig(const std::string& programDir);
  void handleConfig();

  // Reads the user's settings file, or creates it with its first-run defaults (then
  // the values are the defaults and the guide is asked for with SHOW_GUIDE_DLG).
  void loadUserSettings(const std::string& userId);
  // The first-run value, which is handed over once: true only for the first call
  // after it was read as 1 (the file then holds 0).
  bool takeSpotlightFirstRun();
  // The mark goes 1, 2, 1, ... (from 0 to 1) and is written to the file.
  void toggleInteractMark();

  int clientMode() const;
  int assistantMode() const;
  int interactMark() const;
  bool isFirstRun() const;
  std::string settingsPath() const;

 private:
  ConfigManager();

  mutable std::mutex mutex_;
  std::string settingsPath_;
  std::string dataRoot_;
  bool isFirstRun_ = false;
  int mark_ = 0;
  int clientMode_ = 0;
  int assistantMode_ = 0;
};
