#include "logging/log_cfg.h"

#include <cstdlib>
#include <sys/stat.h>

#include "logging/log_io.h"
#include "logging/log_profile.h"
#include "platform/registry.h"

namespace {

constexpr uint32_t kMinMaxsize = 65536;
constexpr size_t kMaxWord = 400;

struct NamedValue {
  const char* words;
  uint32_t value;
};

const NamedValue kLevelWords[] = {
    {"low,warning", 7}, {"normal,medium,info", 15}, {"detail,debug", 63},
    {"all,full", 0xFFFFFFFFu}, {"none", 0}};
const NamedValue kStyleWords[] = {
    {"short,simple", 61}, {"long,normal", 126}, {"all,full", 255}, {"none", 256}};

// C integer with base 0; text that is not a number gives 0.
uint32_t parse_number(const std::string& text) {
  return static_cast<uint32_t>(std::strtoll(text.c_str(), nullptr, 0));
}

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The first entry with a word equal to the lower-cased text sets `field`.
template <size_t N>
void lookup_word(const NamedValue (&table)[N], const std::string& text, uint32_t& field) {
  const std::string wanted = lower_ascii(text);
  for (const NamedValue& entry : table) {
    for (const std::string& word : log_split_words(entry.words)) {
      if (word == wanted) {
        field = entry.value;
        return;
      }
    }
  }
}

int64_t file_mtime(const std::string& path) {
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) return 0;
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

}  // namespace

std::vector<std::string> log_split_words(const std::string& text) {
  std::vector<std::string> words;
  std::string cur;
  char quote = 0;
  auto finish = [&]() {
    size_t b = 0, e = cur.size();
    while (b < e && static_cast<unsigned char>(cur[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(cur[e - 1]) <= ' ') --e;
    if (e > b && e - b < kMaxWord) words.push_back(cur.substr(b, e - b));
    cur.clear();
  };
  for (char c : text) {
    if (quote) {
      cur += c;
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
      cur += c;
    } else if (c == ';' || c == ',') {
      finish();
    } else {
      cur += c;
    }
  }
  finish();
  return words;
}

// ---- settings source ----

Log_Cfg_Heap_Reg::Log_Cfg_Heap_Reg() = default;
Log_Cfg_Heap_Reg::~Log_Cfg_Heap_Reg() = default;

int Log_Cfg_Heap_Reg::open_source(const char* section, const char* file) {
  close();
  section_ = section ? section : "";
  if (file) {
    path_ = path_make_absolute(file, LOG_MODULE_SELF);
    is_file_ = true;
    return path_.empty() && *file ? -1 : 0;
  }
  key_ = platform::RegistryKey::open(platform::RootKey::LocalMachine, section_, false);
  return key_ ? 0 : 2;  // 2: the key does not exist
}

int Log_Cfg_Heap_Reg::read_value(const char* key, std::string& out) {
  if (is_file_) {
    log_profile_read(path_, section_, key, out);
    return 0;
  }
  if (!key_) return 6;  // no open source
  uint32_t dword = 0;
  if (key_->get_dword(key, dword)) {
    out = std::to_string(dword);
    return 0;
  }
  if (key_->get_string(key, out)) return 0;
  return 2;
}

int Log_Cfg_Heap_Reg::read_list(const char* key, std::vector<std::string>& out) {
  std::string value;
  const int rc = read_value(key, value);
  if (rc == 0)
    for (std::string& w : log_split_words(value)) out.push_back(std::move(w));
  return rc;
}

void Log_Cfg_Heap_Reg::close() {
  key_.reset();
  is_file_ = false;
}

// ---- the configuration record ----

Log_Cfg_T::Log_Cfg_T(const char* file, const char* title, int mode, uint32_t output)
    : output_(output), mode_(mode) {
  if (file) file_ = file;
  if (title) title_ = title;
  if (mode == 1 || mode == 3) style_ = LOG_STYLE_NONE;
}

void Log_Cfg_T::set_file(const char* file) {
  if (file) file_ = file;
}

void Log_Cfg_T::set_title(const char* title) {
  if (title) title_ = title;
}

void Log_Cfg_T::set_locale(const char* locale) {
  if (locale) locale_ = locale;
}

void Log_Cfg_T::set_config_source(const char* path) { config_source_ = path ? path : ""; }

void Log_Cfg_T::merge_from(const Log_Cfg* other) {
  if (!other) return;
  maxsize_ = other->maxsize();
  maxcount_ = other->maxcount();
  overwrite_ = other->overwrite();
  output_ = other->output();
  level_ = other->level();
  style_ = other->style();
  subjects_ = other->subjects();
  module_ = other->module();
  flush_ = other->flush();
  mode_ = other->mode();
  head_ = other->head();
  if (other->locale()) locale_ = other->locale();
  console_level_ = other->console_level();
  charset_ = other->charset();
  if (other->file()) file_ = other->file();
  if (other->title()) title_ = other->title();
  start_time_ = other->start_time();
  start_tick_ = other->start_tick();
  encode_ = 0;
  config_mtime_ = 0;
}

int Log_Cfg_T::read_settings(const char* section, const char* settings_file) {
  if (section) section_ = section;
  Log_Cfg_Heap_Reg source;
  if (source.open_source(section_.c_str(),
                         settings_file ? settings_file : config_source_.c_str()) == -1)
    return -1;
  if (settings_file) config_source_ = settings_file;
  if (!path_is_absolute(config_source_))
    config_source_ = path_make_absolute(config_source_, LOG_MODULE_SELF);
  config_mtime_ = file_mtime(config_source_);

  // A key counts as present when it was read and is not empty.
  auto read = [&source](const char* key, std::string& text) {
    text.clear();
    return source.read_value(key, text) == 0 && !text.empty();
  };
  std::string text;
  if (read("output", text)) output_ = parse_number(text);
  if (read("subjects", text)) subjects_ = parse_number(text);
  if (read("maxsize", text)) maxsize_ = parse_number(text);
  overwrite_ = read("overwrite", text) && parse_number(text) != 0;
  flush_ = read("flush", text) && parse_number(text) != 0;
  if (read("maxcount", text)) maxcount_ = static_cast<int32_t>(parse_number(text));
  if (read("mode", text)) mode_ = static_cast<int32_t>(parse_number(text));
  if (read("head", text)) head_ = parse_number(text) != 0;
  if (read("locale", text)) locale_ = text;
  if (read("charset", text)) {
    const uint32_t v = parse_number(text);
    if (v <= 2) charset_ = static_cast<int32_t>(v);
  }
  std::string level_text, style_text, console_text;
  const bool has_level = read("level", level_text);
  if (has_level) level_ = parse_number(level_text);
  const bool has_style = read("style", style_text);
  if (has_style) style_ = parse_number(style_text);
  const bool has_console = read("console_level", console_text);
  if (has_console) console_level_ = parse_number(console_text);

  if (read("title", text)) title_ = text;
  if (read("file", text)) file_ = text;
  source.read_list("include", include_);
  source.read_list("exclude", exclude_);

  if (has_level && level_ == 0) lookup_word(kLevelWords, level_text, level_);
  if (has_style) lookup_word(kStyleWords, style_text, style_);
  if (has_console && console_level_ == 0) lookup_word(kLevelWords, console_text, console_level_);
  if (has_level && !has_console) console_level_ = level_;
  if (maxsize_ < kMinMaxsize) maxsize_ = kMinMaxsize;
  return 0;
}

bool Log_Cfg_T::settings_changed() {
  const int64_t mtime = file_mtime(config_source_);
  if (mtime == config_mtime_) return false;
  config_mtime_ = mtime;
  return true;
}
