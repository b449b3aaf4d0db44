#include "common/cm_ini.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/c_numeric.h"

namespace {

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

const char* skip_space(const char* p) {
  while (*p && is_space(*p)) ++p;
  return p;
}

void trim_right(std::string& s, const char* extra = "") {
  while (!s.empty() && (is_space(s.back()) || (s.back() && std::strchr(extra, s.back()))))
    s.pop_back();
}

}  // namespace

bool CCmIniFile::NoCaseLess::operator()(const std::string& a, const std::string& b) const {
  return ::strcasecmp(a.c_str(), b.c_str()) < 0;
}

bool cm_ini_is_comment(const char* line) {
  return !line || !*line || *line == '#' || *line == ';';
}

bool cm_ini_parse_section(const char* line, std::string& name) {
  if (!line || *line != '[') return false;
  const char* p = skip_space(line + 1);
  const char* end = p;
  while (*end && *end != ']' && *end != ';' && *end != '#') ++end;
  if (*end != ']') return false;
  name.assign(p, static_cast<size_t>(end - p));
  trim_right(name);
  return true;
}

bool cm_ini_parse_key_value(const char* line, std::string& key, std::string& value) {
  if (!line || !std::isalnum(static_cast<unsigned char>(*line))) return false;
  const char* equals = std::strchr(line, '=');
  if (!equals) return false;
  std::string k(line, static_cast<size_t>(equals - line));
  trim_right(k);
  const char* v = skip_space(equals + 1);
  const char* end = std::strchr(v, '#');
  std::string val(v, end ? static_cast<size_t>(end - v) : std::strlen(v));
  trim_right(val, ";");
  key = std::move(k);
  value = std::move(val);
  return true;
}

CCmIniFile& CCmIniFile::instance() {
  static CCmIniFile ini;
  return ini;
}

bool CCmIniFile::load(const char* path) {
  if (!path) return false;
  m_path = path;
  return reload();
}

bool CCmIniFile::reload() {
  clear();
  std::ifstream in(m_path, std::ios::binary);
  if (!in) return false;
  std::string line, name, key, value;
  while (std::getline(in, line)) {
    const char* p = skip_space(line.c_str());
    if (cm_ini_is_comment(p)) continue;
    if (*p == '[') {
      if (cm_ini_parse_section(p, name)) m_current = &m_sections[name];
    } else if (cm_ini_parse_key_value(p, key, value)) {
      if (m_current) (*m_current)[key] = value;
    }
  }
  return true;
}

void CCmIniFile::clear() {
  m_sections.clear();
  m_current = nullptr;
}

void CCmIniFile::select_section(const std::string& name) { m_current = &m_sections[name]; }

void CCmIniFile::set_value(const std::string& key, const std::string& value) {
  if (m_current) (*m_current)[key] = value;
}

const char* CCmIniFile::get_string(const char* section, const char* key) const {
  if (!section || !key) return nullptr;
  auto s = m_sections.find(section);
  if (s == m_sections.end()) return nullptr;
  auto k = s->second.find(key);
  return k == s->second.end() ? nullptr : k->second.c_str();
}

short CCmIniFile::get_short(const char* section, const char* key, short default_value) const {
  const char* v = get_string(section, key);
  short out;
  return v && std::sscanf(v, "%hd", &out) == 1 ? out : default_value;
}

int CCmIniFile::get_int(const char* section, const char* key, int default_value) const {
  const char* v = get_string(section, key);
  int out;
  return v && std::sscanf(v, "%d", &out) == 1 ? out : default_value;
}

unsigned CCmIniFile::get_uint(const char* section, const char* key, unsigned default_value) const {
  const char* v = get_string(section, key);
  unsigned out;
  return v && std::sscanf(v, "%u", &out) == 1 ? out : default_value;
}

double CCmIniFile::get_double(const char* section, const char* key, double default_value) const {
  const char* v = get_string(section, key);
  if (!v || !*v) return default_value;
  char* end = nullptr;
  const platform::CNumericScope numbers;  // "1.5" in every locale
  double out = std::strtod(v, &end);
  return end != v && *end == '\0' ? out : default_value;
}

bool CCmIniFile::get_bool(const char* section, const char* key, bool default_value) const {
  const char* v = get_string(section, key);
  if (!v) return default_value;
  if (::strcasecmp(v, "true") == 0 || std::strcmp(v, "1") == 0) return true;
  if (::strcasecmp(v, "false") == 0 || std::strcmp(v, "0") == 0) return false;
  return default_value;
}
