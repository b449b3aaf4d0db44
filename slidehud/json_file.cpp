#include "slidehud/json_file.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "platform/codepage.h"
#include "platform/paths.h"

namespace slidehud {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::string readWholeFile(const std::string& path) {
  FilePtr file(std::fopen(platform::to_slash(path).c_str(), "r"));
  if (!file) throw std::runtime_error("Open file fail\n");
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, n);
  if (std::ferror(file.get())) throw std::runtime_error("Open file fail\n");
  return text;
}

}  // namespace

void JsonFile::load() {
  const std::string text = platform::utf8_to_ansi(readWholeFile(path_));
  std::string err;
  const json11::Json value = json11::Json::parse(text, err);
  if (!err.empty()) throw std::runtime_error("json parse error");
  items_ = value.object_items();
}

void JsonFile::save() const {
  const std::string text = platform::ansi_to_utf8(json11::Json(items_).dump());
  FilePtr file(std::fopen(platform::to_slash(path_).c_str(), "w"));
  if (!file) throw std::runtime_error("Open file fail\n");
  const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  if (std::fclose(file.release()) != 0 || !written) throw std::runtime_error("Open file fail\n");
}

std::string sideSettingPath() {
  std::error_code ec;
  std::filesystem::path path =
      std::filesystem::path(platform::temp_dir()) / "PPTAddin" / "slidehud" / "qtConfig.txt";
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (!ec) path = absolute;
  return path.lexically_normal().string();
}

}  // namespace slidehud
