// Path pieces and the program's own folder.
#include "common/cm_file.h"

#include "platform/paths.h"

namespace {

size_t last_separator(const std::string& path) { return path.find_last_of("\\/"); }

std::string without_trailing_separators(const std::string& path) {
  size_t last = path.find_last_not_of("\\/");
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

}  // namespace

std::string cm_get_module_dir_slash() { return platform::program_dir() + "/"; }

std::string cm_get_module_dir() { return cm_dir_of_path(cm_get_module_dir_slash()); }

std::string cm_get_module_parent_dir() { return cm_dir_with_slash(cm_get_module_dir()); }

std::string cm_dir_with_slash(const std::string& path) {
  std::string trimmed = without_trailing_separators(path);
  size_t sep = last_separator(trimmed);
  if (sep == std::string::npos) return trimmed;
  return trimmed.substr(0, sep + 1);
}

std::string cm_dir_of_path(const std::string& path) {
  size_t sep = last_separator(path);
  return sep == std::string::npos ? std::string() : path.substr(0, sep);
}

std::string cm_file_name_of_path(const std::string& path) {
  std::string trimmed = without_trailing_separators(path);
  if (trimmed.empty()) return path;  // separators only (or empty)
  size_t sep = last_separator(trimmed);
  return sep == std::string::npos ? trimmed : trimmed.substr(sep + 1);
}

std::string cm_file_extension(const std::string& path) {
  size_t dot = path.rfind('.');
  if (dot == std::string::npos) return std::string();
  if (path.find_first_of("\\/", dot) != std::string::npos) return std::string();
  return path.substr(dot);
}

std::string cm_strip_extension(const std::string& path) {
  size_t dot = path.rfind('.');
  return dot == std::string::npos ? path : path.substr(0, dot);
}
