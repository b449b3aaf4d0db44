#include "apps/classbar/src/toolbar/store/config_manager.h"

#include <QSettings>
#include <QString>

#include <json/json.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>

#include "apps/classbar/src/toolbar/events/app_events.h"
#include "apps/classbar/src/toolbar/util/file_names.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"
#include "logging/log_stream.h"
#include "platform/paths.h"
#include "platform/registry.h"

namespace {

// The first-run text of a user's settings file, tabs as they have always been.
const char kUserSettingsDefaults[] =
    "[SpotlightConfig]\n\t\t\t\t\t\t\t\t\t\t\t\t\tisFirstRun=1\n"
    "\t\t\t\t\t\t\t\t\t\t\t\t[InteractConfig]\n\t\t\t\t\t\t\t\t\t\t\t\t\tmark=0";

bool fileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The whole file parsed as JSON; false when it cannot be opened. Invalid JSON reads
// as an empty document.
bool readJsonFile(const std::string& path, Json::Value& out) {
  std::ifstream in(path);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  Json::Reader().parse(text.str(), out);
  return true;
}

// An integer member; anything else (missing, text, object) reads as 0.
int intMember(const Json::Value& json, const char* name) {
  if (!json.isObject()) return 0;
  const Json::Value& v = json[name];
  return v.isInt() ? v.asInt() : 0;
}

}  // namespace

ConfigManager& ConfigManager::instance() {
  static ConfigManager manager;
  return manager;
}

ConfigManager::ConfigManager() { readDataRoot(); }

void ConfigManager::readDataRoot() {
  std::string base;
  if (auto key = platform::RegistryKey::open(platform::RootKey::CurrentUser, "SOFTWARE\\Melnis", false))
    key->get_string("ProgramData", base);
  std::string cleaned;
  for (char c : base)
    if (c != '"') cleaned += c;
  // Without the value the root would be "/melnis", which a user cannot make.
  if (cleaned.empty()) cleaned = platform::program_data_dir();
  std::lock_guard<std::mutex> lock(mutex_);
  dataRoot_ = platform::to_slash(cleaned) + "/melnis";
  held_.clear();
}

void ConfigManager::reset() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    settingsPath_.clear();
    userId_.clear();
    isFirstRun_ = false;
    mark_ = 0;
    clientMode_ = assistantMode_ = 0;
  }
  readDataRoot();
}

std::string ConfigManager::dataRoot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dataRoot_;
}

void ConfigManager::handleConfig() { handleConfig(platform::program_dir()); }

void ConfigManager::handleConfig(const std::string& programDir) {
  const std::string package = programDir + "/../../package.json";
  if (!fileExists(package)) {
    LOGS_INFO << "ConfigManager::handleConfig()------package.json文件不存在！" << std::endl;
    return;
  }
  Json::Value json;
  int clientMode = 0, assistantMode = 0;
  if (readJsonFile(package, json)) {
    clientMode = intMember(json, "clientMode");
    assistantMode = intMember(json, "assistantMode");
  }
  Json::Value assistant;
  if (readJsonFile(dataRoot() + "/AssistantMode/assistantMode.json", assistant))
    assistantMode = intMember(assistant, "assistantMode");
  std::lock_guard<std::mutex> lock(mutex_);
  clientMode_ = clientMode;
  assistantMode_ = assistantMode;
}

void ConfigManager::loadUserSettings(const std::string& userId) {
  bool created = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string folder = dataRoot_ + "/LoginUser";
    settingsPath_ = folder + "/" + safeFileName(userId) + ".data";
    userId_ = userId;
    auto held = held_.find(userId);
    if (held == held_.end()) {
      UserSettings values;
      if (fileExists(settingsPath_)) {
        QSettings ini(QString::fromStdString(settingsPath_), QSettings::IniFormat);
        values.isFirstRun = ini.value("SpotlightConfig/isFirstRun").toInt() == 1;
        values.mark = ini.value("InteractConfig/mark").toInt();
      } else {
        // The values of the text below are this teacher's, not the previous one's,
        // also when the file cannot be made.
        values.isFirstRun = true;
        created = true;
        if (!platform::make_dirs(folder)) {
          LOGS_ERROR << "ConfigManager::loadUserSettings()----cannot make the folder " << folder
                     << ", the teacher's settings are kept for this session only" << std::endl;
        } else {
          std::ofstream out(settingsPath_, std::ios::binary);
          if (out) out << kUserSettingsDefaults;
          out.close();
          if (!out)
            LOGS_ERROR << "ConfigManager::loadUserSettings()----cannot write " << settingsPath_
                       << ", the teacher's settings are kept for this session only" << std::endl;
        }
      }
      held = held_.emplace(userId, values).first;
    }
    isFirstRun_ = held->second.isFirstRun;
    mark_ = held->second.mark;
  }
  if (created) postPlainEvent(&WndController::instance(), SHOW_GUIDE_DLG);
}

void ConfigManager::writeSetting(const char* function, const char* key, int value) {
  if (settingsPath_.empty()) return;  // nobody has logged in yet
  QSettings ini(QString::fromStdString(settingsPath_), QSettings::IniFormat);
  ini.setValue(key, value);
  ini.sync();
  if (ini.status() != QSettings::NoError)
    LOGS_ERROR << function << "----cannot write " << settingsPath_
               << ", the value is kept for this session only" << std::endl;
}

bool ConfigManager::takeSpotlightFirstRun() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!isFirstRun_) return false;
  isFirstRun_ = false;
  if (!userId_.empty()) held_[userId_].isFirstRun = false;
  writeSetting("ConfigManager::takeSpotlightFirstRun()", "SpotlightConfig/isFirstRun", 0);
  return true;
}

void ConfigManager::toggleInteractMark() {
  std::lock_guard<std::mutex> lock(mutex_);
  mark_ = mark_ == 1 ? 2 : 1;
  if (!userId_.empty()) held_[userId_].mark = mark_;
  writeSetting("ConfigManager::toggleInteractMark()", "InteractConfig/mark", mark_);
}

int ConfigManager::clientMode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return clientMode_;
}
int ConfigManager::assistantMode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return assistantMode_;
}
int ConfigManager::interactMark() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return mark_;
}
bool ConfigManager::isFirstRun() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return isFirstRun_;
}
std::string ConfigManager::settingsPath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return settingsPath_;
}
