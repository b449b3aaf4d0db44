#pragma once
// Configuration of one levelled log: file, title, outputs, level and subject masks,
// rotation, banners and character set, and the reader that overlays values from a
// section of an INI settings file.
//
// The logger only reads a configuration through the abstract Log_Cfg, so the
// configuration held by another logger (reached through a shared output file) can be
// merged in. Log_Cfg_T is the one implementation: a plain value type with deep copies.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class RegistryKey;
}

// A "module handle" anchors relative paths: 0 is the program's executable, -1 the
// module (executable or shared library) that holds the logging code; any other value
// is the address of something inside a module, whose folder is then used.
using Log_Module = intptr_t;
constexpr Log_Module LOG_MODULE_EXE = 0;
constexpr Log_Module LOG_MODULE_SELF = -1;

// Output mask bits.
enum : uint32_t {
  LOG_OUTPUT_FILE = 1,
  LOG_OUTPUT_CONSOLE = 2,
  LOG_OUTPUT_DEBUGGER = 4,
  LOG_OUTPUT_MSGBOX = 8,
};

// Level bits.
enum : uint32_t {
  LOG_LEVEL_CRITICAL = 1,
  LOG_LEVEL_ERROR = 2,
  LOG_LEVEL_WARN = 4,
  LOG_LEVEL_INFO = 8,
  LOG_LEVEL_VERBOSE = 16,
  LOG_LEVEL_DEBUG = 32,
  LOG_LEVEL_PERF = 64,
  LOG_LEVEL_TRACE = 128,
  LOG_LEVEL_SPEAK = 256,
};

// Style bits: which prefix parts a line gets. A style of exactly LOG_STYLE_NONE has
// none of them and also suppresses the banners.
enum : uint32_t {
  LOG_STYLE_SHORT_TIME = 0x01,  // used only when LOG_STYLE_LONG_TIME is clear
  LOG_STYLE_LONG_TIME = 0x02,
  LOG_STYLE_LEVEL = 0x04,
  LOG_STYLE_THREAD = 0x08,
  LOG_STYLE_NEWLINE = 0x10,
  LOG_STYLE_SUBJECT = 0x20,
  LOG_STYLE_PROCESS = 0x40,
  LOG_STYLE_NONE = 256,
};

class Log_Cfg {
 public:
  virtual ~Log_Cfg() = default;
  virtual const char* file() const = 0;
  virtual const char* title() const = 0;
  virtual const char* config_source() const = 0;
  virtual const char* locale() const = 0;
  virtual uint32_t maxsize() const = 0;
  virtual bool overwrite() const = 0;
  virtual uint32_t output() const = 0;
  virtual uint32_t level() const = 0;
  virtual uint32_t style() const = 0;
  virtual uint32_t subjects() const = 0;
  virtual bool flush() const = 0;
  virtual int32_t maxcount() const = 0;
  virtual int32_t mode() const = 0;
  virtual bool head() const = 0;
  virtual Log_Module module() const = 0;
  virtual uint32_t console_level() const = 0;
  virtual int32_t charset() const = 0;
  virtual int64_t start_time() const = 0;
  virtual uint32_t start_tick() const = 0;
};

struct Log_Cfg_Heap {};

// The settings source for one read: a section of an INI file, or (when opened
// without a file) a key of the file-backed registry under HKEY_LOCAL_MACHINE.
class Log_Cfg_Heap_Reg : public Log_Cfg_Heap {
 public:
  Log_Cfg_Heap_Reg();
  virtual ~Log_Cfg_Heap_Reg();
  Log_Cfg_Heap_Reg(const Log_Cfg_Heap_Reg&) = delete;
  Log_Cfg_Heap_Reg& operator=(const Log_Cfg_Heap_Reg&) = delete;

  // With a file: INI form (a relative path is anchored at the folder of the module
  // holding the logging code), result 0. Without: registry form, result 0 or an
  // error code (2 when the key is missing).
  int open_source(const char* section, const char* file);
  // Value of `key`; an INI key that is missing leaves `out` as it was (its default).
  // Result 0, or an error code for the registry form.
  int read_value(const char* key, std::string& out);
  // Reads the value and appends its words (see log_split_words).
  int read_list(const char* key, std::vector<std::string>& out);
  void close();

  const std::string& file_path() const { return path_; }

 private:
  std::string section_;
  std::string path_;
  std::unique_ptr<platform::RegistryKey> key_;
  bool is_file_ = false;
};

// Splits at every ";" or ","; a stretch between single or double quotes is not split
// and keeps its quotes; words are trimmed of blanks and control characters; empty
// words are dropped.
std::vector<std::string> log_split_words(const std::string& text);

class Log_Cfg_T : public Log_Cfg {
 public:
  // `output` is 1 (file) for the application-level loggers; the ink engine's
  // records start with 0 and set it themselves.
  explicit Log_Cfg_T(const char* file = nullptr, const char* title = nullptr, int mode = 0,
                     uint32_t output = LOG_OUTPUT_FILE);
  Log_Cfg_T(const Log_Cfg_T&) = default;
  Log_Cfg_T& operator=(const Log_Cfg_T&) = default;
  ~Log_Cfg_T() override = default;

  // Takes the scalar settings, file, title and start values of another record;
  // word lists, config_source, section and align_start stay. Null does nothing.
  void merge_from(const Log_Cfg* other);

  // Overlays values from `section` (null: keep the current one) of `settings_file`
  // (null: config_source). 0, or -1 when the source cannot be opened.
  int read_settings(const char* section, const char* settings_file);
  // True (and remembered) when config_source's modification time changed.
  bool settings_changed();

  void set_file(const char* file);
  void set_title(const char* title);
  void set_output(uint32_t output) { output_ = output; }
  void set_module(Log_Module module) { module_ = module; }
  // Sets the level mask and the console level mask to the same value.
  void set_level(uint32_t level) { level_ = console_level_ = level; }
  void set_console_level(uint32_t level) { console_level_ = level; }
  void set_style(uint32_t style) { style_ = style; }
  void set_subjects(uint32_t subjects) { subjects_ = subjects; }
  void set_maxsize(uint32_t maxsize) { maxsize_ = maxsize; }
  void set_maxcount(int32_t maxcount) { maxcount_ = maxcount; }
  void set_overwrite(bool on) { overwrite_ = on; }
  void set_flush(bool on) { flush_ = on; }
  void set_head(bool on) { head_ = on; }
  void set_mode(int32_t mode) { mode_ = mode; }
  void set_charset(int32_t charset) { charset_ = charset; }
  void set_encode(uint32_t encode) { encode_ = encode; }
  void set_locale(const char* locale);
  void set_align_start(bool on) { align_start_ = on; }
  void set_start(int64_t start_time, uint32_t start_tick) {
    start_time_ = start_time;
    start_tick_ = start_tick;
  }
  void set_config_source(const char* path);
  void add_include(const std::string& word) { include_.push_back(word); }
  void add_exclude(const std::string& word) { exclude_.push_back(word); }

  const std::vector<std::string>& include() const { return include_; }
  const std::vector<std::string>& exclude() const { return exclude_; }
  const std::string& section() const { return section_; }
  int64_t config_mtime() const { return config_mtime_; }
  uint32_t encode() const { return encode_; }
  bool align_start() const { return align_start_; }

  const char* file() const override { return file_.c_str(); }
  const char* title() const override { return title_.c_str(); }
  const char* config_source() const override { return config_source_.c_str(); }
  const char* locale() const override { return locale_.c_str(); }
  uint32_t maxsize() const override { return maxsize_; }
  bool overwrite() const override { return overwrite_; }
  uint32_t output() const override { return output_; }
  uint32_t level() const override { return level_; }
  uint32_t style() const override { return style_; }
  uint32_t subjects() const override { return subjects_; }
  bool flush() const override { return flush_; }
  int32_t maxcount() const override { return maxcount_; }
  int32_t mode() const override { return mode_; }
  bool head() const override { return head_; }
  Log_Module module() const override { return module_; }
  uint32_t console_level() const override { return console_level_; }
  int32_t charset() const override { return charset_; }
  int64_t start_time() const override { return start_time_; }
  uint32_t start_tick() const override { return start_tick_; }

 private:
  std::string file_;
  std::string title_;
  uint32_t maxsize_ = 0xA00000;
  int32_t maxcount_ = 20;
  uint32_t output_ = LOG_OUTPUT_FILE;
  uint32_t level_ = 7;
  uint32_t style_ = 255;
  uint32_t subjects_ = 0xFFFFFFFFu;
  bool overwrite_ = false;
  bool flush_ = false;
  bool head_ = true;
  bool align_start_ = false;
  Log_Module module_ = LOG_MODULE_EXE;
  std::vector<std::string> include_;
  std::vector<std::string> exclude_;
  std::string config_source_;
  std::string section_ = "logger";
  int64_t config_mtime_ = 0;
  int32_t mode_ = 0;
  uint32_t encode_ = 0;
  std::string locale_ = ".ACP";
  uint32_t console_level_ = 7;
  int32_t charset_ = 0;
  int64_t start_time_ = 0;
  uint32_t start_tick_ = 0;
};
