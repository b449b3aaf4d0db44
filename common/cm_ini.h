#pragma once
// Process-wide reader of INI-style text: "[section]" headers, "key = value" lines,
// comments starting with "#" or ";". Section and key names compare case-insensitively.
// Not locked: load and read on one thread or serialise the calls.
#include <map>
#include <string>

class CCmIniFile {
 public:
  static CCmIniFile& instance();

  bool load(const char* path);
  bool reload();
  void clear();
  void select_section(const std::string& name);
  void set_value(const std::string& key, const std::string& value);

  // Owned by the instance; null when the section, the key or an argument is missing.
  const char* get_string(const char* section, const char* key) const;
  short get_short(const char* section, const char* key, short default_value) const;
  int get_int(const char* section, const char* key, int default_value) const;
  unsigned get_uint(const char* section, const char* key, unsigned default_value) const;
  double get_double(const char* section, const char* key, double default_value) const;
  bool get_bool(const char* section, const char* key, bool default_value) const;

  struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  using KeyMap = std::map<std::string, std::string, NoCaseLess>;

 private:
  std::string m_path;
  std::map<std::string, KeyMap, NoCaseLess> m_sections;
  KeyMap* m_current = nullptr;
};

// Line classifiers with the reader's rules.
bool cm_ini_is_comment(const char* line);
bool cm_ini_parse_section(const char* line, std::string& name);
bool cm_ini_parse_key_value(const char* line, std::string& key, std::string& value);
