#include "common/desktop/cm_launcher.h"
#include "common/tests/temp_dir.h"

#include "platform/process/process.h"
#include "platform/registry.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::RegistryKey;
using platform::RootKey;

namespace {

void set_default(const std::string& key, const std::string& value) {
  auto k = RegistryKey::open(RootKey::ClassesRoot, key, true);
  ASSERT_TRUE(k);
  ASSERT_TRUE(k->set_string(kCmRegDefaultValue, value));
}

void register_prog_id(const std::string& prog_id, const std::string& command) {
  set_default(prog_id + "\\shell\\open\\command", command);
}

void register_extension(const std::string& ext, const std::string& prog_id, const std::string& command) {
  set_default(ext, prog_id);
  if (!command.empty()) register_prog_id(prog_id, command);
}

class Launcher : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("FOLIO_REGISTRY_DIR", folder_.path().c_str(), 1);
    platform::set_process_launcher(&recorder_);
  }
  void TearDown() override { platform::set_process_launcher(nullptr); }

  TempDir folder_;
  platform::RecordingLauncher recorder_;
};

}  // namespace

TEST_F(Launcher, ProgramIsTakenFromTheOpenCommand) {
  setenv("CM_TEST_SYSROOT", "C:\\Windows", 1);
  unsetenv("CM_TEST_UNSET");
  struct Case {
    const char* command;
    const char* program;
  };
  const Case cases[] = {
      {"\"C:\\Office\\WINWORD.EXE\" /n \"%1\"", "C:\\Office\\WINWORD.EXE"},
      {"%CM_TEST_SYSROOT%\\system32\\mspaint.exe \"%1\"", "C:\\Windows\\system32\\mspaint.exe"},
      {"C:\\Program Files\\App\\app.exe %1", "C:\\Program Files\\App\\app.exe"},
      {"\"C:\\Program Files\\App\\APP.EXE\" \"%1\"", "C:\\Program Files\\App\\APP.EXE"},
      {"%CM_TEST_UNSET%\\tool.exe \"%1\"", "%CM_TEST_UNSET%\\tool.exe"},
      // Programs registered the way this platform names them.
      {"\"/opt/My Viewer/viewer\" \"%1\"", "/opt/My Viewer/viewer"},
      {"/usr/bin/player --fullscreen %1", "/usr/bin/player"},
      {"", ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string prog_id = "Test.Prog." + std::to_string(n++);
    register_prog_id(prog_id, c.command);
    EXPECT_EQ(cm_prog_id_program(prog_id), c.program) << c.command;
  }
  EXPECT_EQ(cm_prog_id_program("Missing.ProgId"), "");
  EXPECT_EQ(cm_prog_id_program(""), "");
  EXPECT_EQ(cm_reg_default_value(L"Missing.ProgId"), "");
}

TEST_F(Launcher, OfficeDocumentsPreferTheNewerProgramAndFallBack) {
  register_prog_id("Word.Document.8", "\"C:\\Office11\\WINWORD.EXE\" /n \"%1\"");
  register_extension(".docx", "Word.Document.12", "");
  EXPECT_EQ(cm_office_prog_id(CmOfficeKind::Word), "Word.Document.8");
  EXPECT_EQ(cm_program_for_extension(L".DocX"), "C:\\Office11\\WINWORD.EXE");

  register_prog_id("Word.Document.12", "\"C:\\Office12\\WINWORD.EXE\" /n \"%1\"");
  EXPECT_EQ(cm_office_prog_id(CmOfficeKind::Word), "Word.Document.12");
  EXPECT_EQ(cm_program_for_extension(L".doc"), "C:\\Office12\\WINWORD.EXE");

  // Neither Excel ProgID has a program: the extension's own registration opens it.
  register_extension(".xlsx", "Calc.Sheet", "/usr/bin/calc \"%1\"");
  EXPECT_EQ(cm_office_prog_id(CmOfficeKind::Excel), "Excel.Sheet.8");
  EXPECT_EQ(cm_program_for_extension(L".xlsx"), "/usr/bin/calc");
  EXPECT_EQ(cm_program_for_extension(L".pps"), "");
}

TEST_F(Launcher, OpenDocumentCases) {
  using Setup = std::function<void()>;
  const std::string player = "C:\\Program Files\\Netease\\CloudMusic\\cloudmusic.exe";
  struct Case {
    const char* name;
    Setup setup;
    std::string document;
    int explorer;
    bool start_succeeds;
    int result;
    std::string program_out;  // "stale" when the out value must stay untouched
    std::string started;      // empty: nothing may be started
    std::vector<std::string> args;
  };
  const Setup none = [] {};
  const Setup word8 = [] { register_prog_id("Word.Document.8", "\"C:\\Office11\\WINWORD.EXE\" /n \"%1\""); };
  const Setup bmp_only = [] { register_extension(".bmp", "Paint.Picture", "\"/usr/bin/paint\" \"%1\""); };
  const Setup html = [] { register_extension(".html", "Browser.Html", "/usr/bin/browser %1"); };
  const Setup music = [player] { register_extension(".mp3", "Music.Mp3", "\"" + player + "\" \"%1\""); };
  const Setup text = [] { register_extension(".txt", "Text.File", "/usr/bin/editor %1"); };

  const Case cases[] = {
      {"four bytes", none, "a.tx", 0, true, -1, "", "", {}},
      {"office 2003 only", word8, "/docs/plan.docx", 0, true, 0, "C:\\Office11\\WINWORD.EXE",
       "C:\\Office11\\WINWORD.EXE", {"/docs/plan.docx"}},
      {"image by any image program", bmp_only, "C:\\pics\\Photo.PNG", 0, true, 0, "stale", "/usr/bin/paint",
       {"C:/pics/Photo.PNG"}},
      {"flash through html", html, "/media/movie.swf", 0, true, 0, "/usr/bin/browser", "/usr/bin/browser",
       {"/media/movie.swf"}},
      {"music player switch", music, "/music/song.mp3", 0, true, 0, player, player, {"--play=/music/song.mp3"}},
      {"unregistered", none, "/docs/file.xyz", 0, true, -2, "", "", {}},
      {"no extension, dot in folder", text, "/docs/v1.txt/readme", 0, true, -2, "", "", {}},
      {"unregistered with explorer", none, "/docs/file.xyz", 1, true, 0, "", "xdg-open", {"/docs/file.xyz"}},
      {"registered with explorer", text, "/docs/a.txt", 1, true, 0, "/usr/bin/editor", "xdg-open", {"/docs/a.txt"}},
      {"image without program, explorer", none, "/pics/a.jpeg", 1, true, 0, "stale", "xdg-open", {"/pics/a.jpeg"}},
      {"image viewer fails", bmp_only, "/pics/a.jpg", 0, false, -3, "stale", "/usr/bin/paint", {"/pics/a.jpg"}},
      {"explorer fails", text, "/docs/a.txt", 1, false, -4, "stale", "xdg-open", {"/docs/a.txt"}},
      {"program fails", text, "/docs/a.txt", 0, false, -5, "stale", "/usr/bin/editor", {"/docs/a.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir registry;
    setenv("FOLIO_REGISTRY_DIR", registry.path().c_str(), 1);
    c.setup();
    recorder_.clear();
    recorder_.set_succeed(c.start_succeeds);
    std::string program = "stale";
    EXPECT_EQ(cm_open_document(program, c.document, &c.explorer), c.result);
    EXPECT_EQ(program, c.program_out);
    const auto started = recorder_.requests();
    if (c.started.empty()) {
      EXPECT_TRUE(started.empty());
      continue;
    }
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, c.started);
    EXPECT_EQ(started[0].args, c.args);
    EXPECT_TRUE(started[0].maximized);
  }
}

TEST_F(Launcher, NullExplorerFlagCountsAsZero) {
  std::string program = "stale";
  EXPECT_EQ(cm_open_document(program, "/docs/file.xyz", nullptr), -2);
  EXPECT_EQ(program, "");
}

TEST_F(Launcher, RegisteredProgramReallyStartsWithTheDocument) {
  platform::set_process_launcher(nullptr);
  const std::string script = folder_.path() + "/open-doc";
  const std::string marker = folder_.path() + "/opened";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\nprintf '%s' \"$1\" > '" << marker << ".tmp' && mv '" << marker << ".tmp' '" << marker
        << "'\n";
  }
  chmod(script.c_str(), 0755);
  register_extension(".note", "Test.Note", "\"" + script + "\" \"%1\"");
  std::string program;
  const int explorer = 0;
  ASSERT_EQ(cm_open_document(program, "/docs/with space.note", &explorer), 0);
  EXPECT_EQ(program, script);
  std::string seen;
  for (int i = 0; i < 400 && seen.empty(); ++i) {
    std::ifstream in(marker);
    std::getline(in, seen);
    if (seen.empty()) usleep(5000);
  }
  EXPECT_EQ(seen, "/docs/with space.note");
}
