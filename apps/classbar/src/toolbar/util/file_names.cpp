#include "apps/classbar/src/toolbar/util/file_names.h"

std::string safeFileName(const std::string& name) {
  std::string out = name;
  for (char& c : out)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
  for (size_t at = out.find(".."); at != std::string::npos; at = out.find("..", at))
    out.replace(at, 2, "__");
  if (out.empty() || out == ".") out = "_";
  return out;
}
