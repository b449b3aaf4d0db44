// The installed suite: `cmake --install` of this build into a temporary prefix, the
// tree then moved to another folder. Every file is the layout's, only programs, what
// they load and the libraries for programs outside the suite (with their headers) are
// there, every library they load resolves inside the moved tree with no run path out
// of it and no file names the build or source folders; from the moved tree the broker
// and the whiteboard run, and a drag draws; each program's ink engine reads the
// configuration of its own base folder and logs there. Programs built outside the
// suite against the moved tree's include/ and lib/ show the overlay and draw strokes.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QImage>
#include <zmq.hpp>

#include "slidehud/tests/fake_addin.h"
#include "testsupport/child_process.h"
#include "testsupport/sanitizer_build.h"
#include "testsupport/screen_probe.h"
#include "testsupport/temp_home.h"
#include "testsupport/x_session.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::waitUntil;

// How long the overlay library gets to make, show and draw its windows.
constexpr int kOverlayBoundMs = 10000 * testsupport::kSanitizerSlowdown;

// Output of a shell command line (stderr with it); its exit status in `status`.
std::string shell(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  const int rc = ::pclose(pipe);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

bool isElf(const fs::path& file) {
  char magic[4] = {};
  std::ifstream(file, std::ios::binary).read(magic, 4);
  return magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

// The programs, kbus-cli and what they load: every executable file of the install.
const std::set<std::string> kInstalledBinaries = {
    "kbusd/kbusd",                     "kbusd/kbus-cli",
    "kbusd/libkbusclient.so",          "folioboard/bin/folioboard",
    "folioboard/bin/crash_uploader",   "folioboard/bin/libkbusclient.so",
    "folioboard/bin/libinkengine.so",  "classbar/bin/classbar",
    "classbar/bin/spotlight",          "classbar/bin/crash_uploader",
    "classbar/bin/libkbusclient.so",   "classbar/bin/libinkengine.so",
    "overlayboard/overlayboard",       "overlayboard/crash_uploader",
    "overlayboard/libkbusclient.so",   "overlayboard/libinkengine.so",
    // for programs outside the suite
    "lib/libslidehud.so",              "lib/libd2canvas.so",
};

// The engine's base folder of each program that loads it (the parent of the
// program's folder), with a brush value that marks a configuration written there.
struct EngineProgram {
  std::string program, base, mark;
};
const std::vector<EngineProgram> kEnginePrograms = {
    {"folioboard/bin/folioboard", "folioboard", "0.410"},
    {"overlayboard/overlayboard", ".", "0.420"},
};

class InstalledSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new fs::path(fs::temp_directory_path() / ("suite-install-" + std::to_string(::getpid())));
    fs::remove_all(*root_);
    const fs::path staged = *root_ / "staged";
    int status = -1;
    const std::string out = shell(std::string(CMAKE_PROGRAM) + " --install " + quoted(SUITE_BUILD_DIR) +
                                      " --prefix " + quoted(staged.string()),
                                  &status);
    ASSERT_EQ(status, 0) << out;
    // Moved to a folder of another name and depth: nothing may know where it was put.
    fs::create_directories(*root_ / "moved/elsewhere");
    fs::rename(staged, moved());
  }
  static void TearDownTestSuite() {
    if (root_) fs::remove_all(*root_);
    delete root_;
    root_ = nullptr;
  }
  static fs::path moved() { return *root_ / "moved/elsewhere/suite"; }
  // Builds tests/install/outside/<name>.cpp into a program outside the tree, as a
  // program outside the suite is built: the system's compiler, the moved tree's
  // include/ and lib/ (`library`) and Qt's flags from pkg-config; this build's
  // sanitizer comes along, since the installed libraries carry it. Its run path names
  // the moved tree's lib/. The program's path, or "" with the failure in `log`.
  // The flags of this build's sanitizer: a program linked against the installed
  // libraries of a sanitizer build needs its runtime.
  static std::string sanitizeFlags() {
    return std::string(SUITE_SANITIZE) == "address"  ? " -fsanitize=address,undefined"
           : std::string(SUITE_SANITIZE) == "thread" ? " -fsanitize=thread"
                                                     : "";
  }
  static std::string buildOutside(const std::string& name, const std::string& library, std::string& log) {
    const fs::path program = *root_ / "outside" / name;
    fs::create_directories(program.parent_path());
    const std::string lib = (moved() / "lib").string();
    int status = -1;
    log = shell(std::string(CXX_COMPILER) + " -std=c++17 -fPIC" + sanitizeFlags() + " $(pkg-config --cflags Qt5Gui) -I" +
                    quoted((moved() / "include").string()) + " " + quoted(std::string(OUTSIDE_DIR) + "/" + name + ".cpp") +
                    " -o " + quoted(program.string()) + " -L" + quoted(lib) + " -l" + library + " -Wl,-rpath," +
                    quoted(lib) + " $(pkg-config --libs Qt5Gui)",
                &status);
    return status == 0 ? program.string() : std::string();
  }
  static std::vector<fs::path> files(const fs::path& tree = moved()) {
    std::vector<fs::path> list;
    for (const auto& entry : fs::recursive_directory_iterator(tree))
      if (entry.is_regular_file()) list.push_back(entry.path());
    return list;
  }
  static std::string relative(const fs::path& file, const fs::path& tree = moved()) {
    return file.lexically_relative(tree).string();
  }

  static fs::path* root_;
};
fs::path* InstalledSuite::root_ = nullptr;

TEST_F(InstalledSuite, HoldsTheLayoutsFilesAndOnlyTheProgramsAndWhatTheyLoad) {
  std::set<std::string> binaries;
  for (const fs::path& file : files()) {
    const std::string name = relative(file);
    const fs::path built = fs::path(SUITE_LAYOUT_DIR) / name;
    ASSERT_TRUE(fs::exists(built)) << name << " is installed but not in build/suite/";
    EXPECT_EQ(readFile(file.string()), readFile(built.string())) << name << " differs from build/suite/'s";
    if (isElf(file)) binaries.insert(name);
  }
  EXPECT_EQ(binaries, kInstalledBinaries);
  for (const char* header : {"include/slidehud/slidehud.h", "include/d2canvas/canvas.h", "include/d2canvas/stroke_draw.h"})
    EXPECT_TRUE(fs::exists(moved() / header)) << header;
  for (const EngineProgram& p : kEnginePrograms)
    EXPECT_TRUE(fs::exists(moved() / p.base / "conf/ihwb.cfu")) << p.program << ": no engine configuration";
}

// The check .ci/run makes of a packager's install: libraries resolve inside the moved
// tree, no run path leaves it, no file names the build or source folder (a sanitizer
// build's programs name their source files for the sanitizers' reports, nothing else).
TEST_F(InstalledSuite, LoadsNothingFromOutsideTheMovedTreeAndNamesNoBuildFolder) {
  int status = -1;
  const std::string sanitized = std::string(SUITE_SANITIZE).empty() ? "" : "--sanitized ";
  // The check compiles small programs against the tree with $CC and $CXX.
  const std::string compilers = "CC=" + quoted("cc" + sanitizeFlags()) + " CXX=" + quoted("c++" + sanitizeFlags()) + " ";
  const std::string out = shell(compilers + std::string(SUITE_SOURCE_DIR) + "/tools/check-installed-suite " + sanitized +
                                    quoted(moved().string()) + " " + quoted(SUITE_SOURCE_DIR) + " " +
                                    quoted(SUITE_BUILD_DIR),
                                &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find(std::to_string(kInstalledBinaries.size()) + " programs and libraries checked"), std::string::npos)
      << out;
}

// A sanitizer build's programs name the source files the compiler read, wherever the
// build folder lies: a moc output (".moc") in the build folder, a header reached from
// the build folder through a relative path that passes the source folder, a file
// named relative to the compiler's folder; and a folder that only starts like the
// build folder is another folder. Any other string naming a folder stays a fault. The
// check of a tree of one program per string (the libraries and headers beside them
// as installed), against a source and a build folder that lie apart.
TEST_F(InstalledSuite, TheSanitizedCheckTakesSourceNamesWhereverTheBuildFolderLies) {
  const std::string source = "/nowhere/suite", build = "/tmp/build-asan";
  const struct {
    const char* program;
    std::string text;
    bool fault;
  } cases[] = {
      {"moc_output", build + "/platform/qt/platform_qt_autogen/include/qt_message_target.moc", false},
      {"header_through_the_build_folder",
       build + "/platform/qt/platform_qt_autogen/EWIEGA46WW/../../../../../.." + source + "/platform/qt/display_info.h",
       false},
      {"relative_source", "../../.." + source + "/kbus/net/acceptor.cpp", false},
      {"a_folder_that_starts_alike", build + "-2/kbus/client/command/__kbusMessage__.pb.cc", false},
      {"configuration_in_the_source_folder", source + "/inkengine/conf/ihwb.cfu", true},
      {"the_build_folder_itself", build + "/suite", true},
      {"a_message_naming_a_source_file", "cannot open " + source + "/kbus/net/acceptor.cpp", true},
  };
  const fs::path tree = *root_ / "names/suite";
  fs::remove_all(tree.parent_path());
  fs::create_directories(tree / "bin");
  // The libraries and headers for programs outside the suite, as the check wants them.
  for (const char* folder : {"lib", "include"}) fs::create_directory_symlink(moved() / folder, tree / folder);
  for (const auto& c : cases) {
    const fs::path program = tree / "bin" / c.program;
    const fs::path code = *root_ / "names" / (std::string(c.program) + ".c");
    std::ofstream(code) << "#include <stdio.h>\nint main(int argc, char** argv) {\n  (void)argv;\n"
                        << "  return argc > 9 ? puts(\"" << c.text << "\") : 0;\n}\n";
    int status = -1;
    const std::string log = shell("cc -O0 -o " + quoted(program.string()) + " " + quoted(code.string()), &status);
    ASSERT_EQ(status, 0) << log;
  }
  int status = -1;
  const std::string compilers = "CC=" + quoted("cc" + sanitizeFlags()) + " CXX=" + quoted("c++" + sanitizeFlags()) + " ";
  const std::string out = shell(compilers + std::string(SUITE_SOURCE_DIR) + "/tools/check-installed-suite --sanitized " +
                                    quoted(tree.string()) + " " + quoted(source) + " " + quoted(build),
                                &status);
  int faults = 0;
  for (const auto& c : cases) {
    const bool named = out.find("bin/" + std::string(c.program) + " names") != std::string::npos;
    EXPECT_EQ(named, c.fault) << c.program << ": \"" << c.text << "\"\n" << out;
    faults += c.fault;
  }
  EXPECT_NE(out.find(std::to_string(std::size(cases)) + " programs and libraries checked"), std::string::npos) << out;
  EXPECT_NE(out.find(", " + std::to_string(faults) + " faults"), std::string::npos) << out;
  EXPECT_EQ(status, 1) << out;
}

// From the moved tree only: the broker publishes its port, the whiteboard comes up,
// goes online and draws under a drag, and each program's engine reads its own base
// folder's configuration and logs there.
TEST_F(InstalledSuite, RunsFromTheMovedTreeAndEachEngineReadsItsOwnConfiguration) {
  testsupport::XSession x;
  ASSERT_TRUE(x.start()) << x.error();
  kbusd_test::TempHome home;
  // No build folder on any path the programs look at.
  ::setenv("PATH", "/usr/local/bin:/usr/bin:/bin", 1);
  ::unsetenv("LD_LIBRARY_PATH");
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  // The programs run from a copy of the moved tree: what they and this test write
  // there (configurations, logs) leaves the installed files to the other cases.
  const fs::path tree = *root_ / "run/suite";
  fs::remove_all(tree.parent_path());
  fs::create_directories(tree.parent_path());
  fs::copy(moved(), tree, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  for (const EngineProgram& p : kEnginePrograms) {
    std::ofstream(tree / p.base / "conf/ihwb.cfu") << "[ihwb]\nbrush_nature_accel=" << p.mark << "\n";
    fs::remove_all(tree / p.base / "log");
  }

  const std::string cli = (tree / "kbusd/kbus-cli").string();
  const std::string cliConfig = (tree / "kbusd/config/kbus-cli.xml").string();
  const std::vector<std::string> login = {"--config", cliConfig, "--addr", "127.0.0.1", "--port", "0",
                                          "--user", "kbus", "--password", "kbus@folio"};
  auto runCli = [&](std::vector<std::string> args) {
    args.insert(args.begin(), login.begin(), login.end());
    std::string line = quoted(cli);
    for (const auto& a : args) line += " " + quoted(a);
    return shell(line);
  };

  testsupport::ChildProcess kbusd, board, writing;
  ASSERT_TRUE(kbusd.start((tree / "kbusd/kbusd").string(), {}, home.path() + "/kbusd.out", home.path()));
  const std::string ini = home.iniFile("folio");
  ASSERT_TRUE(waitUntil([&] { return readFile(ini).find("mq_listen_port") != std::string::npos; }))
      << "the broker published no port\n" << kbusd.output();

  ASSERT_TRUE(board.start((tree / "folioboard/bin/folioboard").string(), {}, home.path() + "/board.out", home.path()));
  auto boardWindow = [] {
    return testsupport::frontWindow([](const testsupport::ScreenWindow& w) { return w.title == "SolvantaVexa-白板"; });
  };
  ASSERT_TRUE(waitUntil([&] { return boardWindow().id != 0; }, 20000)) << "no board window\n" << board.output();
  ASSERT_TRUE(waitUntil([&] { return runCli({"--id", "probe", "online"}).find("folioboard") != std::string::npos; }))
      << "the board is not online";

  // The toolbar's red pen, then drags until the stroke's centre is red on the screen.
  const std::string pen =
      "{\"directives\":\"pen\",\"arg\":{\"pen\":{\"type\":0,\"thicknessIndex\":3,\"thickness\":8.0,"
      "\"color\":16711680},\"eraser\":{\"width\":80,\"height\":105,\"index\":0}}}";
  bool drawn = false;
  for (int attempt = 0; attempt < 4 && !drawn; ++attempt) {
    runCli({"--id", "hand-toolbar", "publish", "toolbar-state-persistent", "toolbar", pen});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int y = 300 + 100 * attempt;
    ASSERT_EQ(testsupport::runTool("xdotool", {"mousemove", "400", std::to_string(y), "mousedown", "1"}), 0);
    for (int x = 420; x <= 1000; x += 20)
      ASSERT_EQ(testsupport::runTool("xdotool", {"mousemove", std::to_string(x), std::to_string(y)}), 0);
    ASSERT_EQ(testsupport::runTool("xdotool", {"mouseup", "1"}), 0);
    drawn = waitUntil([&] {
      const testsupport::ScreenImage screen = testsupport::grabScreen();
      return !screen.empty() && screen.count(0xff0000, {450, y - 2, 500, 5}, 60) > 400;
    }, 3000);
  }
  EXPECT_TRUE(drawn) << "a drag drew no red stroke";

  // The writing board loads the engine too; its program lies in overlayboard/, so its
  // base folder is the suite's top folder.
  ASSERT_TRUE(writing.start((tree / "overlayboard/overlayboard").string(), {}, home.path() + "/writing.out",
                            home.path()));
  for (const EngineProgram& p : kEnginePrograms) {
    const fs::path log = tree / p.base / "log/ihwb.log";
    const std::string expected =
        "iHWBInitialize | config " + (tree / p.base / "conf/ihwb.cfu").lexically_normal().string() + ", brush " + p.mark;
    EXPECT_TRUE(waitUntil([&] { return readFile(log.string()).find(expected) != std::string::npos; }))
        << p.program << ": its engine log " << log << " lacks \"" << expected << "\"\n" << readFile(log.string());
    for (const EngineProgram& other : kEnginePrograms) {
      if (other.mark == p.mark) continue;
      EXPECT_EQ(readFile(log.string()).find("brush " + other.mark), std::string::npos)
          << p.program << " read the configuration of " << other.program;
    }
  }
  // No engine log anywhere else.
  std::set<std::string> logs;
  for (const fs::path& file : files(tree))
    if (file.filename() == "ihwb.log") logs.insert(relative(file, tree));
  EXPECT_EQ(logs, (std::set<std::string>{"folioboard/log/ihwb.log", "log/ihwb.log"}));

  board.signal(SIGTERM);
  writing.signal(SIGTERM);
  EXPECT_EQ(board.waitExit(), 0) << board.output();
  writing.waitExit();
  kbusd.signal(SIGTERM);
  kbusd.waitExit();
}

// A program built outside the suite loads the installed overlay library through its
// C interface and creates its windows; at the add-in's "presentShow" the end-show,
// switch-side and page-control windows stand along the bottom edge, drawn from the
// pages and images inside the library, and the end-show button's click reaches the
// add-in.
TEST_F(InstalledSuite, AnOutsideProgramShowsTheOverlayThroughTheInstalledLibrary) {
  std::string log;
  const std::string program = buildOutside("overlay_user", "slidehud", log);
  ASSERT_FALSE(program.empty()) << log;
  testsupport::XSession x;
  ASSERT_TRUE(x.start()) << x.error();
  kbusd_test::TempHome home;
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  ::setenv("QT_QUICK_BACKEND", "software", 1);
  const int id = 5151;
  slidehud_test::FakeAddin addin(::getenv("TMPDIR"), id);

  testsupport::ChildProcess user;
  ASSERT_TRUE(user.start(program, {std::to_string(id)}, home.path() + "/overlay_user.out"));
  ASSERT_TRUE(waitUntil([&] { return user.output().find("window 3 ") != std::string::npos; }, kOverlayBoundMs))
      << user.output();
  for (unsigned i = 0; i < 4; ++i)
    EXPECT_EQ(user.output().find("window " + std::to_string(i) + " 0\n"), std::string::npos) << user.output();

  addin.send(R"({"cmdLine":"presentShow","data":{"loginFinish":true,"slideShowLeft":"0","slideShowTop":"0",)"
             R"("slideShowRight":"1920","slideShowBottom":"1080","dpix":"96","dpiy":"96","pageSize":"6",)"
             R"("currentIndex":"2"}})");
  std::map<std::string, testsupport::ScreenRect> shown;
  const bool allShown = waitUntil([&] {
    shown.clear();
    for (const testsupport::ScreenWindow& w : testsupport::screenWindows())
      if (w.viewable && (w.title == "Goback" || w.title == "Exch" || w.title == "PageCtl")) shown[w.title] = w.rect;
    return shown.size() == 3;
  }, kOverlayBoundMs);
  ASSERT_TRUE(allShown) << user.output();
  for (const auto& [title, rect] : shown) {
    SCOPED_TRACE(title);
    EXPECT_EQ(rect.y + rect.height, 1080);  // along the bottom edge
    // drawn from the library's pages and images: more than a plain fill (a window
    // mapped a moment ago may not be painted yet)
    std::size_t colours = 0;
    EXPECT_TRUE(waitUntil([&] {
      const testsupport::ScreenImage image = testsupport::grabScreen(rect);
      colours = std::set<std::uint32_t>(image.pixels.begin(), image.pixels.end()).size();
      return colours > 10;
    }, kOverlayBoundMs)) << colours << " colours";
  }
  const testsupport::ScreenRect goback = shown["Goback"];
  ASSERT_EQ(testsupport::runTool("xdotool", {"mousemove", std::to_string(goback.centreX()),
                                             std::to_string(goback.centreY()), "click", "1"}),
            0);
  EXPECT_EQ(addin.receive(kOverlayBoundMs), std::optional<std::string>(R"({"cmdLine": "goBack"})"));

  ASSERT_TRUE(user.signal(SIGTERM));
  EXPECT_EQ(user.waitExit(), 0) << user.output();
  EXPECT_NE(user.output().find("uninit"), std::string::npos) << user.output();
}

// A program built outside the suite draws a stroke and erases a band across it through
// the installed stroke library.
TEST_F(InstalledSuite, AnOutsideProgramDrawsAndErasesAStrokeThroughTheInstalledLibrary) {
  std::string log;
  const std::string program = buildOutside("stroke_user", "d2canvas", log);
  ASSERT_FALSE(program.empty()) << log;
  const std::string picture = (*root_ / "outside/stroke.png").string();
  int status = -1;
  const std::string out = shell(quoted(program) + " " + quoted(picture), &status);
  ASSERT_EQ(status, 0) << out;
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(picture)));
  ASSERT_EQ(image.size(), QSize(200, 100));
  EXPECT_EQ(image.pixel(40, 50), qRgba(255, 0, 0, 255));   // the stroke, left of the band
  EXPECT_EQ(image.pixel(160, 50), qRgba(255, 0, 0, 255));  // and right of it
  EXPECT_EQ(qAlpha(image.pixel(100, 50)), 0);               // erased
  EXPECT_EQ(qAlpha(image.pixel(40, 20)), 0);                // never drawn
}

}  // namespace
