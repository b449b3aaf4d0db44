#pragma once
// A small JSON object kept in a file: the side setting "qtConfig.txt" and the
// add-in's port file. load() reads the whole object, operator[] reads or sets a
// member, save() writes back every member, also those this program never touched.
#include <map>
#include <string>

#include "slidehud/json11.h"

namespace slidehud {

class JsonFile {
 public:
  JsonFile() = default;
  explicit JsonFile(std::string path) : path_(std::move(path)) {}

  void setPath(std::string path) { path_ = std::move(path); }
  const std::string& path() const { return path_; }

  // Throws std::runtime_error: "Open file fail\n" when the file cannot be read,
  // "json parse error" when it is not JSON. A value that is not an object gives no
  // members.
  void load();
  // Writes the members as one compact object; throws std::runtime_error
  // ("Open file fail\n") when the file cannot be written.
  void save() const;

  // The member; a missing one is added as null.
  json11::Json& operator[](const std::string& key) { return items_[key]; }
  const std::map<std::string, json11::Json>& items() const { return items_; }

 private:
  std::string path_;
  std::map<std::string, json11::Json> items_;
};

// The side setting's file: "PPTAddin/slidehud/qtConfig.txt" in the temporary folder,
// as an absolute, normalised path.
std::string sideSettingPath();

}  // namespace slidehud
