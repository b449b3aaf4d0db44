#include "common/desktop/cm_launcher.h"

#include "common/cm_file.h"
#include "common/cm_string.h"

#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/process/process.h"
#include "platform/registry.h"

#include <cstdlib>

const char* const kCmRegDefaultValue = "@";

namespace {

// %NAME% is replaced by the variable's value; unknown names stay as written.
std::string expand_environment(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find('%', i);
    if (open == std::string::npos) break;
    const size_t close = text.find('%', open + 1);
    if (close == std::string::npos) break;
    out.append(text, i, open - i);
    const std::string name = text.substr(open + 1, close - open - 1);
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    if (value) out += value;
    else out.append(text, open, close - open + 1);
    i = close + 1;
  }
  out.append(text, i, std::string::npos);
  return out;
}

// The program of an open command. Windows-style commands name a ".EXE"/".exe"
// program, quoted or not; the path ends with that extension and starts after the
// nearest quote before it. A command without such a program (the way programs are
// registered here) names its program as the first word, quoted or not.
std::string program_of_command(const std::string& command) {
  size_t exe = command.find(".EXE");
  if (exe == std::string::npos) exe = command.find(".exe");
  if (exe != std::string::npos) {
    const size_t end = exe + 4;
    const size_t quote = command.rfind('"', exe);
    const size_t begin = quote == std::string::npos ? 0 : quote + 1;
    return command.substr(begin, end - begin);
  }
  const size_t first = command.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  if (command[first] == '"') {
    const size_t close = command.find('"', first + 1);
    if (close == std::string::npos) return std::string();
    return command.substr(first + 1, close - first - 1);
  }
  const size_t stop = command.find_first_of(" \t", first);
  return command.substr(first, stop == std::string::npos ? std::string::npos : stop - first);
}

struct OfficeRow {
  CmOfficeKind kind;
  const char* preferred;
  const char* other;
};

const OfficeRow kOfficeRows[] = {
    {CmOfficeKind::Word, "Word.Document.12", "Word.Document.8"},
    {CmOfficeKind::Excel, "Excel.Sheet.12", "Excel.Sheet.8"},
    {CmOfficeKind::PowerPoint, "PowerPoint.Show.12", "PowerPoint.Show.8"},
};

bool office_kind_of(const std::string& upper_ext, CmOfficeKind& kind) {
  struct Ext {
    const char* ext;
    CmOfficeKind kind;
  };
  static const Ext kExts[] = {
      {".DOC", CmOfficeKind::Word},        {".DOCX", CmOfficeKind::Word},
      {".XLS", CmOfficeKind::Excel},       {".XLSX", CmOfficeKind::Excel},
      {".PPT", CmOfficeKind::PowerPoint},  {".PPTX", CmOfficeKind::PowerPoint},
      {".PPS", CmOfficeKind::PowerPoint},
  };
  for (const auto& e : kExts) {
    if (upper_ext == e.ext) {
      kind = e.kind;
      return true;
    }
  }
  return false;
}

bool is_image_extension(const std::string& lower_ext) {
  return lower_ext == ".jpg" || lower_ext == ".jpeg" || lower_ext == ".bmp" || lower_ext == ".png";
}

const char kMusicPlayer[] = "Netease/CloudMusic/cloudmusic.exe";
const char kDesktopOpener[] = "xdg-open";

bool start(const std::string& program, const std::vector<std::string>& args) {
  platform::LaunchRequest request;
  request.program = program;
  request.args = args;
  request.maximized = true;
  return platform::process_launcher().start(request);
}

}  // namespace

std::string cm_reg_default_value(const std::wstring& key) {
  if (key.empty()) return std::string();
  const auto k = platform::RegistryKey::open(platform::RootKey::ClassesRoot, platform::wide_to_utf8(key), false);
  std::string value;
  if (!k || !k->get_string(kCmRegDefaultValue, value)) return std::string();
  return value;
}

std::string cm_prog_id_program(const std::string& prog_id) {
  if (prog_id.empty()) return std::string();
  const std::string command =
      cm_reg_default_value(platform::utf8_to_wide(prog_id + "\\shell\\open\\command"));
  const std::string program = program_of_command(command);
  return program.empty() ? std::string() : expand_environment(program);
}

std::string cm_office_prog_id(CmOfficeKind kind) {
  for (const auto& row : kOfficeRows) {
    if (row.kind == kind)
      return cm_prog_id_program(row.preferred).empty() ? row.other : row.preferred;
  }
  return std::string();
}

std::string cm_program_for_extension(const std::wstring& extension) {
  const std::string prog_id = cm_reg_default_value(extension);
  CmOfficeKind kind;
  if (office_kind_of(cm_to_upper(platform::wide_to_utf8(extension)), kind)) {
    const std::string office = cm_prog_id_program(cm_office_prog_id(kind));
    // Without any Office program, the program registered for the extension
    // still opens the document.
    if (!office.empty()) return office;
  }
  return cm_prog_id_program(prog_id);
}

void cm_music_player_args(const std::string& program, std::string& argument) {
  if (platform::to_slash(program).find(kMusicPlayer) != std::string::npos)
    argument = "--play=" + argument;
}

int cm_open_document(std::string& program, const std::string& document, const int* explorer) {
  if (document.size() < 5) {
    program.clear();
    return -1;
  }
  const bool use_explorer = explorer && *explorer != 0;
  // Empty when the last "." belongs to a folder name.
  const std::string ext = cm_to_lower(cm_file_extension(document));
  const bool image = is_image_extension(ext);

  std::string found;
  if (image) {
    for (const wchar_t* e : {L".jpg", L".jpeg", L".bmp", L".png"}) {
      found = cm_program_for_extension(e);
      if (!found.empty()) break;
    }
  }
  if (found.empty() && !ext.empty()) {
    found = cm_program_for_extension(platform::utf8_to_wide(ext));
    if (found.empty() && ext == ".swf") found = cm_program_for_extension(L".html");
  }
  if (found.empty() && !use_explorer) {
    program.clear();
    return -2;
  }

  const std::string path = platform::to_slash(document);
  if (image) {
    // The image viewer is the program registered for images; with none (only
    // reachable with the explorer flag) the desktop's opener shows the image.
    return start(found.empty() ? kDesktopOpener : found, {path}) ? 0 : -3;
  }
  if (use_explorer) {
    if (!start(kDesktopOpener, {path})) return -4;
    program = found;
    return 0;
  }
  std::string argument = path;
  cm_music_player_args(found, argument);
  if (!start(found, {argument})) return -5;
  program = found;
  return 0;
}
