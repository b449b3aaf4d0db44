#pragma once
// The settings that come from outside the toolbar: the suite's data root (from the
// registry), the client and assistant modes (from the package description and the
// assistant-mode file), and two values kept per teacher in
// "<data root>/LoginUser/<user id>.data": whether the focus tool starts for the
// first time, and the interaction "mark" switch.
//
// A teacher's values are read from the file (or made) at the teacher's first login of
// the process and then held for the process: a data root that cannot be made or
// written costs one error line naming the path per failed write, and the teacher
// still keeps the values of this session (the guide is asked for once).
//
// loadUserSettings runs on the bus thread, the readers on the GUI thread: the
// object's own mutex guards the per-user values. It calls no other store.
#include <map>
#include <mutex>
#include <string>

class ConfigManager {
 public:
  static ConfigManager& instance();

  // Data root: the registry value "ProgramData" of "SOFTWARE\Melnis" (current
  // user) without double quotes, or the platform's program-data folder when that is
  // missing or empty, followed by "/melnis". Read by the constructor; reading again
  // replaces it and forgets the values held for teachers under the old one.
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

  // Back to the state of a fresh process (no teacher, modes 0), data root read again.
  void reset();

 private:
  struct UserSettings {
    bool isFirstRun = false;
    int mark = 0;
  };

  ConfigManager();
  // Writes one value into the current settings file (the mutex is held); a failure
  // is logged with the path.
  void writeSetting(const char* function, const char* key, int value);

  mutable std::mutex mutex_;
  std::string settingsPath_;
  std::string dataRoot_;
  bool isFirstRun_ = false;
  int mark_ = 0;
  int clientMode_ = 0;
  int assistantMode_ = 0;
  std::string userId_;
  std::map<std::string, UserSettings> held_;  // by user id, for this process
};
