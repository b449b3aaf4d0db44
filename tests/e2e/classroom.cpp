#include "tests/e2e/classroom.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "apps/spotlight/tests/drag_seen.h"
#include "common/http/tests/loopback_http_server.h"
#include "platform/x11/x11_desktop_windows.h"
#include "testsupport/child_process.h"
#include "testsupport/screen_probe.h"
#include "testsupport/suite_layout.h"
#include "testsupport/temp_home.h"
#include "testsupport/toolbar_strip.h"
#include "testsupport/xtest_input.h"
#include "testsupport/sanitizer_build.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::BusObserver;
using testsupport::ChildProcess;
using testsupport::kStripPanel;
using testsupport::kStripPenTip;
using testsupport::kLogoDesktop;
using testsupport::kMoreRedo;
using testsupport::kMoreSlideBoard;
using testsupport::kStripTitle;
using testsupport::ScreenImage;
using testsupport::ScreenRect;
using testsupport::StripButtons;

const char kBoardTitle[] = "SolvantaVexa-白板";
const char kShared[] = "shared-bussiness-0";
const char kState[] = "toolbar-state-persistent";
const char kUsage[] = "kernelservice-bussiness0";
const char kFocusTopic[] = "spotlight-bussiness0";
const char kBoardPage[] = "eboard-bussiness0";
const char kAccount[] = "kbus";
const char kPassword[] = "kbus@folio";

// What the screen shows of the toolbar beyond its strip (testsupport/toolbar_strip.h):
// the mark of the selected tool, the slide-to-clear knob; the palette colour the
// teacher picks.
constexpr std::uint32_t kSelected = 0xdbe8ff;
constexpr std::uint32_t kKnob = 0x2f7cf6;
constexpr std::uint32_t kTrack = 0xeeeeee;
constexpr std::uint32_t kWidthDot = 0x333333;
constexpr std::uint32_t kInk = 0x24c367;
const char kInkText[] = "24c367";
// The interaction dialog's random-picker icon and the math page's drawing-board icon.
constexpr std::uint32_t kRandomIcon = 0xff5a36;
constexpr std::uint32_t kDrawingBoardIcon = 0x7f2cde;

// The desktop ink the writing board comes up over: a stroke of the toolbar's pen (red on
// the desktop) across the lower half of the screen, through the half the board docks to.
constexpr std::uint32_t kDeskInk = 0xff1c1c;
constexpr int kDeskInkY = 760;
constexpr int kDeskInkFrom = 300;
constexpr int kDeskInkTo = 1750;
// The writing board's pen and page.
constexpr std::uint32_t kWritingInk = 0xffffff;
constexpr std::uint32_t kWritingPage = 0x003a36;

// A line a pixel or two thick, drawn at a scale between whole pixels, shows only
// blended with what lies beside it: how far its colour may be off.
constexpr int kThinLine = 12;

// The classroom's screen.
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

// The whiteboard's left bar in the board's bottom left corner: its panel, and its
// first button, minimise, in the bar's left half.
constexpr std::uint32_t kLeftBar = 0x06100f;

// How wide the board draws the teacher's two strokes (the pen's widths 8 and 3) and
// the toolbar draws its own pen (width 3) on the desktop, in the screen's pixels: the
// ink follows the pen's setting, whatever the screen's DPI and whatever scaling the
// desktop asks; a scale of 1.5 or 2 on top makes it far wider. The ink engines draw a
// faster pen thinner: the board's slow strokes may come out a pixel or two thinner
// where the motions reached it bunched (a loaded machine), the desktop's fast stroke
// down to a fifth of its pen's width; never wider.
constexpr int kThickInk = 13;
constexpr int kThinInk = 5;
constexpr int kDeskInkWide = 5;
bool inkAsWide(int width, int widest, int thinnest) { return width >= thinnest && width <= widest + 1; }

// What the programs' scale rules make of the classroom's screen at a DPI.
struct ScaledGeometry {
  int strip = 0;       // the toolbar's height (its strip window has an 8 px shadow above)
  int fullHeight = 0;  // the toolbar's full height, kept free under the writing board
  int leftBarWidth = 0, leftBarHeight = 0;  // the whiteboard's left bar
  ScreenRect writingBoard;                  // where the writing board docks at its start
  int foldedWidth = 0;                      // what the folded writing board leaves on the screen
};

ScaledGeometry scaledGeometry(int dpi) {
  ScaledGeometry g;
  const float k = static_cast<float>(dpi / 96.0);
  // The toolbar: a base height by the screen's width in 96-dpi units, times the scale.
  const int width = static_cast<int>(kScreenWidth / k);
  g.strip = static_cast<int>((width >= 1500 ? 64 : width > 1024 ? 56 : 48) * k);
  g.fullHeight = static_cast<int>(g.strip * 1.25);
  // The whiteboard's bar: its size in the density class of that width, times the scale.
  const float logical = kScreenWidth / k;
  const bool lower = logical <= 1024, middle = !lower && logical < 1500;
  g.leftBarWidth = static_cast<int>(k * (lower ? 102 : middle ? 120 : 170));
  g.leftBarHeight = static_cast<int>(k * (lower ? 48 : middle ? 56 : 78));
  // The writing board: half the screen's width and height (less a pixel each way) on
  // the right, its bottom raised above the toolbar's full height, which the board
  // learns once it is up.
  const int halfWidth = (kScreenWidth - 1) / 2, halfHeight = (kScreenHeight - 1) / 2;
  g.writingBoard = {halfWidth, kScreenHeight - 1 - g.fullHeight - (halfHeight - 1), halfWidth - 1, halfHeight - 1};
  // Its style scale: the DPI scale, less on a narrow screen, to two decimals; folded,
  // its side tab and margin stay on the screen.
  const double c = lower ? k * 48.0 / 78 : middle ? k * 56.0 / 78 : k;
  const float s = static_cast<float>(std::trunc((c + 0.005) * 100)) / 100.0f;
  const auto sized = [s](int n) { return static_cast<int>(n * s * 100) / 100; };
  g.foldedWidth = sized(43) + sized(12);
  return g;
}

std::string rectText(const ScreenRect& r) {
  return std::to_string(r.width) + "x" + std::to_string(r.height) + " at " + std::to_string(r.x) + "," +
         std::to_string(r.y);
}

// A sanitizer build's steps get more time: what a person feels is measured on an
// ordinary build.
constexpr int kStepMs = 10000 * testsupport::kSanitizerSlowdown;
// How long a program has to end once asked.
constexpr int kExitMs = 5000 * testsupport::kSanitizerSlowdown;

// Where the whiteboard posts its ink data: a web service, stood in for on loopback.
const char kInkUploadPath[] = "/ink/upload";

testhttp::Response inkUploadAnswer(const testhttp::Request& request) {
  testhttp::Response answer;
  if (request.method != "POST" || request.target != kInkUploadPath) {
    answer.status = 404;
    answer.reason = "Not Found";
    return answer;
  }
  answer.status = 201;
  answer.reason = "Created";
  answer.headers = {{"Content-Type", "application/json"}};
  answer.body = "{}";
  return answer;
}

std::vector<std::string> filesWhere(const fs::path& root, const std::function<bool(const fs::directory_entry&)>& pick) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec))
    if (pick(*it)) found.push_back(it->path().string());
  return found;
}

std::string joined(const std::vector<std::string>& items) {
  std::string text;
  for (const auto& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

bool savePng(const ScreenImage& image, const std::string& path) {
  QImage png(image.width, image.height, QImage::Format_RGB32);
  for (int y = 0; y < image.height; ++y)
    std::copy_n(&image.pixels[static_cast<size_t>(y) * image.width], image.width,
                reinterpret_cast<std::uint32_t*>(png.scanLine(y)));
  return png.save(QString::fromStdString(path), "PNG");
}

// The parts of an observer line: topic, type word, data.
struct Frame {
  std::string topic, type, data;
};
Frame parse(const std::string& line) {
  Frame f;
  const size_t a = line.find('\t'), b = line.find('\t', a + 1);
  f.topic = line.substr(0, a);
  f.type = line.substr(a + 1, b - a - 1);
  f.data = line.substr(b + 1);
  return f;
}

// The rows (top to bottom) where `rgb` shows within `area`, merged into runs:
// the separate marks of a column of buttons.
std::vector<ScreenRect> rowGroups(const ScreenImage& image, std::uint32_t rgb, const ScreenRect& area) {
  std::vector<ScreenRect> groups;
  for (int y = area.y; y < area.y + area.height; ++y) {
    const ScreenRect row = image.bounds(rgb, {area.x, y, area.width, 1}, 4);
    if (row.empty()) continue;
    if (!groups.empty() && groups.back().y + groups.back().height == y) {
      ScreenRect& g = groups.back();
      const int left = std::min(g.x, row.x), right = std::max(g.x + g.width, row.x + row.width);
      g.x = left;
      g.width = right - left;
      ++g.height;
    } else {
      groups.push_back(row);
    }
  }
  return groups;
}

}  // namespace

// The processes of one classroom and the steps played on them.
class Classroom {
 public:
  explicit Classroom(const std::string& out, int dpi = 96) : out_(out), dpi_(dpi), scaled_(scaledGeometry(dpi)) {
    // Whatever a program leaves behind when it ends is handed to this process,
    // so a child left running shows.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    suite_ = home_.path() + "/suite";
    testsupport::copySuiteLayout(SUITE_LAYOUT_DIR, suite_);
    writeUploadConfig();
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    desktop_ = platform::make_x11_desktop_windows();
  }

  using Step = std::pair<std::string, std::string (Classroom::*)()>;
  static std::vector<Step> script() {
    return {
        {"started", &Classroom::started}, {"pen", &Classroom::pen},         {"strokes", &Classroom::strokes},
        {"undo", &Classroom::undo},       {"redo", &Classroom::redo},       {"eraser", &Classroom::eraser},
        {"clear", &Classroom::clear},     {"focus", &Classroom::focus},     {"interaction", &Classroom::interaction},
        {"subject", &Classroom::subject}, {"desktop", &Classroom::desktop}, {"whiteboard", &Classroom::whiteboard},
        {"writing-board", &Classroom::writingBoardOverInk},
        {"writing-board-collapsed", &Classroom::writingBoardCollapsed},
        {"writing-board-over-whiteboard", &Classroom::writingBoardOverWhiteboard},
        {"end", &Classroom::end}, {"killed", &Classroom::killed},
        {"up-again", &Classroom::upAgain},
        {"end-again", &Classroom::endAgain}};
  }

  // The steps named in `only` (all when it is empty), numbered as in the script.
  bool run(const std::function<void(const StepReport&)>& report, const std::vector<std::string>& only = {}) {
    const std::vector<Step> steps = script();
    if (!desktop_ || !input_.ok()) {
      StepReport r;
      r.number = 1;
      r.name = steps[0].first;
      r.error = "no X display with the XTEST extension";
      report(r);
      return false;
    }
    for (size_t i = 0; i < steps.size(); ++i) {
      if (!only.empty() && std::find(only.begin(), only.end(), steps[i].first) == only.end()) continue;
      StepReport r;
      r.number = static_cast<int>(i) + 1;
      r.name = steps[i].first;
      const auto start = Clock::now();
      deadline_ = start + std::chrono::milliseconds(kStepMs);
      detail_.clear();
      r.error = (this->*steps[i].second)();
      if (!r.error.empty())
        if (const std::string ended = endedByThemselves(); !ended.empty()) r.error += " (" + ended + ")";
      r.detail = detail_;
      r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
      char file[64];
      std::snprintf(file, sizeof file, "%02d-%s.png", r.number, r.name.c_str());
      r.screenshot = out_ + "/" + file;
      if (!savePng(testsupport::grabScreen(), r.screenshot)) r.screenshot.clear();
      report(r);
      if (!r.error.empty()) {
        keepProgramLogs();
        return false;
      }
    }
    return true;
  }

  // The whiteboard's ink batches go to the service named in its program folder's
  // config/upload_config.json: here the loopback stand-in, three rows a batch. The
  // copy may hold a hard link into the build's layout, so the file is replaced.
  void writeUploadConfig() {
    const fs::path file = fs::path(suite_) / "folioboard/bin/config/upload_config.json";
    fs::create_directories(file.parent_path());
    fs::remove(file);
    std::ofstream out(file);
    out << "{\"persist_db\": \"persist.db\", \"upload_url\": \"" << inkUpload_.url(kInkUploadPath)
        << "\", \"upload_check_interval\": 1, \"threshold_record_count\": 3, \"auto_del\": true, "
           "\"enable\": true}\n";
  }

  // For measurements on the running suite (bench): a step's work with its bound.
  std::string startOnly() {
    deadline_ = Clock::now() + std::chrono::milliseconds(kStepMs);
    return started();
  }
  std::string endOnly() {
    deadline_ = Clock::now() + std::chrono::milliseconds(kStepMs);
    return endSession();
  }
  std::string openPenDialog(ScreenRect& dlg) {
    deadline_ = Clock::now() + std::chrono::milliseconds(kStepMs);
    return penDialog(dlg);
  }
  size_t strokeCount() const { return strokeReports().size(); }
  void keepLogs() const { keepProgramLogs(); }
  // The writing board is offered on the desktop: opened there, then the whiteboard is
  // brought back by a second start (the toolbar then folds the writing board to its
  // tab) and the writing board is expanded over it again.
  std::string writingBoardOverTheBoard() {
    const size_t onBoard = frames(kShared).size();
    if (std::string e = say(kShared, "GotoDesktop", "{}"); !e.empty()) return e;
    if (!wait([&] { return board().id == 0; })) return "the whiteboard did not go";
    // The toolbar closes its dialogs when it finds the desktop in front: only then.
    if (!sent(onBoard, "toolbar", "{\"directives\":\"ctrlWndChanged\",\"arg\":{\"id\":\"32\"}}"))
      return "the toolbar did not find the desktop in front";
    if (std::string e = writingBoard(); !e.empty()) return e;
    deadline_ = Clock::now() + std::chrono::milliseconds(kStepMs);
    const size_t before = frames(kShared).size();
    ChildProcess second;
    if (!second.start(suite_ + "/folioboard/bin/folioboard", {}, log("folioboard-second"), home_.path()) ||
        second.waitExit(msLeft()) != 0)
      return "the second start of the whiteboard did not end with 0: " + second.output();
    if (!wait([&] { return board().id != 0 && desktop_->activeWindow() == board().id; }))
      return "the whiteboard did not come back to the front";
    if (!sent(before, "toolbar", "{\"directives\":\"SetBoardVisible\",\"arg\":{\"visible\":\"0\"}}"))
      return "the toolbar did not fold the writing board for the whiteboard";
    return say(kShared, "toolbar", "{\"directives\":\"SetBoardVisible\",\"arg\":{\"visible\":\"1\"}}");
  }
  std::string pressMoreIcon(std::uint32_t colour) {
    deadline_ = Clock::now() + std::chrono::milliseconds(kStepMs);
    return tapMoreIcon(colour);
  }
  std::string say(const std::string& topic, const std::string& type, const std::string& data) {
    deadline_ = Clock::now() + std::chrono::milliseconds(kStepMs);
    ChildProcess say;
    std::vector<std::string> args = cliLogin("bench-say");
    args.insert(args.end(), {"publish", topic, type, data});
    if (!say.start(cli(), args, out_ + "/bench-say.log") || say.waitExit(msLeft()) != 0)
      return type + " was not said on " + topic + ": " + say.output();
    return "";
  }
  // The whiteboard goes to the desktop ("GotoDesktop"); the strip's pen is taken for
  // the desktop, whose overlay page then draws; a tap at (x, y) closes the pen dialog.
  std::string overlayPen(int x, int y) {
    if (std::string e = say(kShared, "GotoDesktop", "{}"); !e.empty()) return e;
    if (!wait([&] { return board().id == 0; })) return "the whiteboard did not go";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the strip shows the desktop's tool
    StripButtons b;
    if (std::string e = stripButtons(b); !e.empty()) return e;
    if (!selected(b.pen)) {
      input_.click(b.pen.centreX(), b.pen.centreY());
      if (!wait([&] { return selected(b.pen); })) return "the pen was not taken";
    }
    if (dialog(strip().rect, strip().className).id) input_.click(x, y);
    return "";
  }

 private:
  // Taps the pen on the strip until its dialog is open (selecting the pen first
  // when another tool is), and gives the dialog's area.
  std::string penDialog(ScreenRect& dlg) {
    StripButtons b;
    if (std::string e = stripButtons(b); !e.empty()) return e;
    if (!selected(b.pen)) {
      const size_t before = states("pen").size();
      input_.click(b.pen.centreX(), b.pen.centreY());
      if (!wait([&] { return states("pen").size() > before && selected(b.pen); })) return "the pen did not get selected";
    }
    if (std::string e = openDialog(b.pen, kInk, dlg); !e.empty()) return "pen dialog: " + e;
    return "";
  }

  // The programs' own logs and dumps (in the private home, which goes) into the
  // output folder, under program-logs/.
  void keepProgramLogs() const {
    for (const auto& file : filesWhere(suite_, [](const fs::directory_entry& e) {
           const auto ext = e.path().extension();
           return e.is_regular_file() && (ext == ".log" || ext == ".txt" || ext == ".dmp");
         })) {
      const fs::path to = fs::path(out_) / "program-logs" / fs::relative(file, suite_);
      std::error_code ec;
      fs::create_directories(to.parent_path(), ec);
      fs::copy_file(file, to, fs::copy_options::overwrite_existing, ec);
    }
  }

  // ---- waiting, bounded by the step's deadline ----

  // Also stops, failing, once one of the programs has ended without the script ending
  // it (a crash shows at once, and the step names it).
  template <typename F>
  bool wait(F done) {
    return testsupport::waitUntil([&] { return done() || oneEnded(); }, msLeft()) && !oneEnded();
  }
  // Grabs the screen (or only `area` of it: a whole screen can take some 400 ms on a
  // loaded machine) until `problem` finds none in it (says ""); else its last word.
  std::string untilScreen(const std::function<std::string(const ScreenImage&)>& problem,
                          const ScreenRect& area = ScreenRect()) {
    std::string why;
    const bool good = wait([&] {
      screen_ = area.empty() ? testsupport::grabScreen() : testsupport::grabScreen(area);
      why = problem(screen_);
      return why.empty();
    });
    return good ? "" : why;
  }
  int msLeft() const {
    return static_cast<int>(
        std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count()));
  }

  // ---- processes ----

  std::vector<std::pair<const char*, ChildProcess*>> programs() {
    return {{"kbusd", &kbusd_}, {"home-standin", &standin_}, {"classbar", &classbar_}, {"folioboard", &board_}};
  }
  // True once a program has ended that the script did not end (nor wait for).
  bool oneEnded() {
    for (const auto& [name, process] : programs())
      if (process->pid() > 0 && !process->running()) return true;
    return false;
  }
  // Each program that the script did not end but has ended, with how:
  // "classbar ended by itself with status 137 (SIGKILL)"; "" when none did.
  std::string endedByThemselves() {
    std::string said;
    for (const auto& [name, process] : programs()) {
      if (process->pid() <= 0 || process->running()) continue;
      const int status = process->waitExit(0);
      said += std::string(said.empty() ? "" : "; ") + name + " ended by itself with status " + std::to_string(status);
      if (const char* sig = status > 128 ? sigabbrev_np(status - 128) : nullptr) said += std::string(" (SIG") + sig + ")";
    }
    return said;
  }

  std::string log(const std::string& name) const { return out_ + "/" + name + "-" + std::to_string(round_) + ".log"; }
  std::string clientConfig() const { return suite_ + "/folioboard/bin/config/folio_config.xml"; }
  // The bus's command line from the copied layout: its log stays in the copy.
  std::string cli() const { return suite_ + "/kbusd/kbus-cli"; }
  // The motions the focus tool has logged in its application log so far.
  std::size_t spotlightMotions() const {
    std::ifstream in(suite_ + "/classbar/bin/log/Orvo_VEXA_Spotlight.log", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return spotlight_test::motionsIn(text, 0);
  }
  std::vector<std::string> cliLogin(const std::string& id) const {
    return {"--config", clientConfig(), "--addr", "127.0.0.1", "--port", "0", "--user", kAccount,
            "--password", kPassword, "--id", id};
  }

  std::string startSuite() {
    const std::string ini = home_.path() + "/config/folio/vzt.ini";
    fs::remove(ini);
    if (!kbusd_.start(suite_ + "/kbusd/kbusd", {}, log("kbusd"))) return "kbusd did not start";
    if (!wait([&] { return fs::exists(ini); })) return "kbusd published no port";
    // The whiteboard subscribes to the toolbar's state as a persistent topic, whose
    // last frame the broker keeps; so does its observer.
    observer_ = std::make_unique<BusObserver>(cli(), clientConfig(), kAccount, kPassword,
                                              "observer" + std::to_string(round_),
                                              std::vector<std::string>{kShared, kUsage, kFocusTopic, kBoardPage},
                                              log("bus-record"));
    stateObserver_ = std::make_unique<BusObserver>(cli(), clientConfig(), kAccount, kPassword,
                                                   "state-observer" + std::to_string(round_),
                                                   std::vector<std::string>{kState}, log("bus-record-state"), true);
    if (!observer_->ready(msLeft()) || !stateObserver_->ready(msLeft())) return "the bus observers did not subscribe";
    // The stand-in from a copy in the private home: its log goes there, not beside the build's.
    const std::string standin = home_.path() + "/home-standin";
    testsupport::copyProgram(HOME_STANDIN_PATH, standin);
    if (!standin_.start(standin + "/home-standin",
                        {"--config", clientConfig(), "--whiteboard", suite_ + "/folioboard/bin/folioboard"},
                        log("home-standin")) ||
        !wait([&] { return standin_.output().find("logged in") != std::string::npos; }))
      return "the home stand-in did not log in: " + standin_.output();
    // The board first: every change of the window in front closes the toolbar's
    // dialogs and its first-use guide, so the toolbar starts once the board is in
    // front, and a new teacher's guide stays up.
    if (!board_.start(suite_ + "/folioboard/bin/folioboard", {}, log("folioboard"), home_.path()))
      return "folioboard did not start";
    if (!wait([&] { return board().id != 0 && desktop_->activeWindow() == board().id; }))
      return "the board did not come to the front";
    if (!classbar_.start(suite_ + "/classbar/bin/classbar", {}, log("classbar"), home_.path()))
      return "classbar did not start";
    return "";
  }

  // Both programs asked the stand-in for the user and the answer went out (that the
  // board took it shows in its stroke reports, which carry the user's id).
  std::string loggedIn() {
    if (!wait([&] {
          const std::string said = standin_.output();
          return said.find("user asked by Toolbar") != std::string::npos &&
                 said.find("user asked by folioboard") != std::string::npos &&
                 said.find("class asked by Toolbar") != std::string::npos;
        }))
      return "not both programs asked the home application for the user: " + standin_.output();
    if (!seen(kShared, "homeResponseUserInfo", "\"uid\":\"10001\"")) return "the user's answer did not go out";
    return "";
  }

  // SIGUSR1 to the stand-in ends the board ("homeUserExitSuccess"), SIGTERM the rest.
  std::string endSession() {
    std::string error;
    if (!standin_.signal(SIGUSR1)) return "the stand-in is gone";
    if (const int code = board_.waitExit(std::min(kExitMs, msLeft())); code != 0)
      error += "folioboard ended with " + std::to_string(code) + " on homeUserExitSuccess; ";
    const std::pair<const char*, ChildProcess*> rest[] = {
        {"classbar", &classbar_}, {"home-standin", &standin_}, {"kbusd", &kbusd_}};
    for (const auto& [name, process] : rest) {
      // The bus watchers go before the broker: the broker drops their connections
      // before it has ended, and a watcher that tries again meanwhile logs the refusal.
      if (process == &kbusd_) {
        observer_->process().kill();
        stateObserver_->process().kill();
      }
      process->signal(SIGTERM);
      if (const int code = process->waitExit(std::min(kExitMs, msLeft())); code != 0)
        error += std::string(name) + " ended with " + std::to_string(code) + " on SIGTERM; ";
    }
    return error;
  }

  // ---- the bus ----

  std::vector<Frame> frames(const std::string& topic) const {
    std::vector<Frame> found;
    for (const auto& line : (topic == kState ? stateObserver_ : observer_)->lines()) {
      Frame f = parse(line);
      if (f.topic == topic) found.push_back(std::move(f));
    }
    return found;
  }
  // Waits for a frame on `topic` whose data holds every part.
  bool seen(const std::string& topic, const std::string& part1, const std::string& part2 = "",
            size_t after = 0) {
    return wait([&] {
      const auto list = frames(topic);
      for (size_t i = after; i < list.size(); ++i)
        if (list[i].data.find(part1) != std::string::npos && list[i].data.find(part2) != std::string::npos)
          return true;
      return false;
    });
  }
  std::vector<Frame> strokeReports() const {
    std::vector<Frame> reports;
    for (auto& f : frames(kUsage))
      if (f.data.find("\"eventid\":\"00000002\"") != std::string::npos) reports.push_back(f);
    return reports;
  }
  std::vector<Frame> states(const std::string& word) const {
    std::vector<Frame> found;
    for (auto& f : frames(kState))
      if (f.data.find("{\"directives\":\"" + word + "\"") == 0) found.push_back(f);
    return found;
  }

  // The whiteboard took a toolbar word holding `part` (its output past `said`): its bus
  // thread prints each word right before it hands it to the window, so a press sent
  // after finds the tool set. The bus observer's copy of a word can come well before
  // the board's on a loaded machine.
  bool boardTook(size_t said, const std::string& part) {
    return wait([&] {
      const std::string out = board_.output();
      for (size_t at = out.find("msgType = toolbar ", said); at != std::string::npos;
           at = out.find("msgType = toolbar ", at + 1)) {
        const size_t end = out.find('\n', at);
        if (out.substr(at, end == std::string::npos ? std::string::npos : end - at).find(part) != std::string::npos)
          return true;
      }
      return false;
    });
  }

  // ---- the screen ----

  testsupport::ScreenWindow board() const {
    return testsupport::frontWindow([](const auto& w) { return w.title == kBoardTitle; });
  }
  testsupport::ScreenWindow strip() const { return testsupport::toolbarStrip(); }
  // A dialog of the toolbar: a window of the strip's program above the strip, not
  // its fold tab.
  testsupport::ScreenWindow dialog(const ScreenRect& strip, const std::string& cls) const {
    return testsupport::frontWindow([&](const auto& w) {
      return w.className == cls && w.title != kStripTitle && w.rect.height > 60 &&
             w.rect.y + w.rect.height <= strip.y + 4 && w.rect.width < 1000;
    });
  }

  // The strip is on screen when its panel and its pen show where its window is.
  std::string stripOnScreen() {
    std::string why = "no toolbar strip window";
    const bool shown = wait([&] {
      const auto w = strip();
      if (!w.id) return false;
      const ScreenImage screen = testsupport::grabScreen();
      const int panel = screen.count(kStripPanel, w.rect), tip = screen.count(kStripPenTip, w.rect);
      why = "the strip's area shows " + std::to_string(panel) + " panel and " + std::to_string(tip) +
            " pen pixels";
      return panel * 2 > w.rect.width * w.rect.height / 2 && tip > 10;
    });
    return shown ? "" : why;
  }

  // With the board hidden the strip lays itself out for the desktop again: its
  // whiteboard button shows right of the presentation button. A slow toolbar may draw
  // that only after it said on the bus what is in front, and a tap read from the
  // board's layout would land on the wrong button.
  std::string stripShowsDesktop() {
    const bool shows = wait([&] {
      StripButtons b;
      if (!testsupport::findStripButtons(b, 0)) return false;
      const ScreenImage screen = testsupport::grabScreen();
      const ScreenRect ppt = screen.bounds(testsupport::kStripPpt, b.strip, 4);
      const int pitch = b.eraser.centreX() - b.pen.centreX();
      return !ppt.empty() &&
             !screen.bounds(testsupport::kWhiteboardLine, {ppt.centreX() + pitch / 2, b.strip.y, pitch, b.strip.height},
                            kThinLine)
                  .empty();
    });
    return shows ? "" : "the strip shows no whiteboard button beside the presentation button";
  }

  std::string stripButtons(StripButtons& b) {
    return testsupport::findStripButtons(b, msLeft()) ? "" : "no pen or eraser shows on the toolbar strip";
  }
  // The selected tool's button carries a light-blue mark around its icon.
  bool selected(const ScreenRect& icon) const {
    const ScreenImage screen = testsupport::grabScreen();
    return screen.count(kSelected, {icon.x - 20, icon.y - 30, icon.width + 40, icon.height + 50}) > 100;
  }

  // Taps the selected tool to open its dialog; returns the dialog's area.
  std::string openDialog(const ScreenRect& icon, std::uint32_t shows, ScreenRect& area) {
    const std::string cls = strip().className;
    input_.click(icon.centreX(), icon.centreY());
    std::string why = "no dialog opened";
    const bool open = wait([&] {
      const auto d = dialog(strip().rect, cls);
      if (!d.id) return false;
      area = d.rect;
      why = "the dialog does not show its colours";
      return testsupport::grabScreen().count(shows, area) > 50;
    });
    return open ? "" : why;
  }

  // The ink's thickness: the median run of ink across a horizontal stroke at y.
  int strokeWidth(const ScreenImage& screen, int y, std::uint32_t colour = kInk, int from = 500, int to = 1000) const {
    std::vector<int> runs;
    for (int x = from; x <= to; x += 50) {
      const ScreenRect r = screen.bounds(colour, {x, y - 30, 1, 61}, 40);
      runs.push_back(r.height);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
  }
  // Every probe along the path from x 450 to 1050 at y shows ink.
  int inkAlong(const ScreenImage& screen, int y, int from = 450, int to = 1050, std::uint32_t colour = kInk) const {
    int ink = 0;
    for (int x = from; x <= to; x += 25) ink += screen.count(colour, {x, y - 2, 1, 5}, 40) > 0;
    return ink;
  }
  // A stroke whose pen comes to rest at its end before the release: the ink under
  // the resting pen shows within 50 ms, at one of up to three rests (the time goes
  // into `restingMs_`).
  std::string draw(int y, size_t reportsBefore) {
    const int boundMs = 50 * testsupport::kSanitizerSlowdown;
    const double ms = input_.restingPenInkMs(400, 1100, y, kInk, boundMs, 3);
    input_.release();
    input_.sync();
    if (ms < 0) return "no ink under the resting pen within " + std::to_string(boundMs) + " ms";
    restingMs_.push_back(ms);
    if (!wait([&] { return strokeReports().size() > reportsBefore; })) return "the board reported no stroke";
    const std::string report = strokeReports().back().data;
    for (const char* part : {"\"color\":\"#24c367\"", "\"moduleid\":\"0000001C\"", "\"oid\":\"10001\""})
      if (report.find(part) == std::string::npos) return std::string("the stroke report lacks ") + part + ": " + report;
    if (std::string e = untilScreen([&](const ScreenImage& screen) {
          const int ink = inkAlong(screen, y);
          return ink == 25 ? "" : std::to_string(ink) + " of 25 points along the stroke show the ink";
        });
        !e.empty())
      return e;
    for (int dy : {-60, 60})
      if (screen_.at(700, y + dy) != boardColour_) return "the board colour differs beside the stroke";
    return "";
  }

  // ---- the steps ----

  std::string started() {
    if (std::string e = startSuite(); !e.empty()) return e;
    if (std::string e = loggedIn(); !e.empty()) return e;
    if (!wait([&] { return board().id != 0; })) return "no board window";
    if (!wait([&] { return desktop_->activeWindow() == board().id; })) return "the board is not the active window";
    const ScreenRect r = board().rect;
    if (r.x != 0 || r.y != 0 || r.width != 1920 || r.height != 1080)
      return "the board covers " + std::to_string(r.width) + "x" + std::to_string(r.height) + " at " +
             std::to_string(r.x) + "," + std::to_string(r.y);
    if (!seen(kShared, "{\"directives\":\"ctrlWndChanged\",\"arg\":{\"id\":\"0\"}}"))
      return "no ctrlWndChanged for the board";
    if (!seen(kShared, "{\"directives\":\"SetBoardVisible\",\"arg\":{\"visible\":\"0\"}}"))
      return "no SetBoardVisible";
    if (!wait([&] { return !states("pen").empty(); })) return "the toolbar said no pen state for the board";
    firstPen_ = states("pen").front().data;
    if (std::string e = stripOnScreen(); !e.empty()) return "the toolbar is not on screen: " + e;
    if (std::string e = scaledToTheScreen(); !e.empty()) return e;
    if (std::string e = guideDismissed(); !e.empty()) return e;
    boardColour_ = testsupport::grabScreen().at(960, 200);
    return "";
  }

  // The strip's window (as the server has it) and the whiteboard's left bar (as the
  // screen shows it) are as large as the scale rules make them at the screen's DPI.
  std::string scaledToTheScreen() {
    const int height = scaled_.strip + 8;
    ScreenRect s;
    // The strip settles its width and place a moment after it shows (a loaded machine).
    if (!wait([&] {
          s = strip().rect;
          return s.height == height && s.y + s.height == kScreenHeight && std::abs(s.centreX() - kScreenWidth / 2) <= 1;
        }))
      return "the toolbar's strip window is " + rectText(s) + ", not " + std::to_string(height) +
             " px high in the middle of the screen's bottom";
    // The board may paint its bar a moment after it came to the front (a loaded machine).
    const ScreenRect corner{0, kScreenHeight - 300, 420, 300};
    if (std::string e = untilScreen([&](const ScreenImage& shown) {
          leftBar_ = shown.bounds(kLeftBar, corner, 4);
          if (leftBar_.x == 0 && leftBar_.y + leftBar_.height == kScreenHeight &&
              leftBar_.width == scaled_.leftBarWidth && leftBar_.height == scaled_.leftBarHeight)
            return std::string();
          return "the whiteboard's left bar shows " + rectText(leftBar_) + ", not " +
                 std::to_string(scaled_.leftBarWidth) + "x" + std::to_string(scaled_.leftBarHeight) +
                 " in the bottom left corner";
        }, corner);
        !e.empty())
      return e;
    detail_ = "strip " + rectText(s) + ", the whiteboard's left bar " + rectText(leftBar_);
    return "";
  }

  // A teacher's first login shows the first-use guide, a blue note right above the
  // strip; a tap on it closes it. A later session of the same teacher shows none.
  std::string guideDismissed() {
    if (!firstSession_) return "";
    firstSession_ = false;
    const auto s = strip();
    const ScreenRect above{s.rect.x, s.rect.y - 200, s.rect.width, 200};
    ScreenRect guide;
    if (!wait([&] {
          guide = testsupport::grabScreen().bounds(kKnob, above);
          return guide.width > 200 && guide.height > 40;
        }))
      return "a new teacher was shown no first-use guide above the strip";
    input_.click(guide.centreX(), guide.centreY());
    if (!wait([&] { return testsupport::grabScreen().count(kKnob, above) == 0; }))
      return "a tap did not close the first-use guide";
    return "";
  }

  // The pen's width as the toolbar says it: the state's bytes with this colour
  // and width; the pen kind and the eraser stay as they were.
  std::string expectedPen(int index, const char* width) const {
    const size_t type = firstPen_.find("\"type\":"), typeEnd = firstPen_.find(',', type);
    const size_t eraser = firstPen_.find("\t\t\"eraser\"");
    return "{\"directives\":\"pen\",\"arg\":{\t\t\"pen\":{" + firstPen_.substr(type, typeEnd - type) +
           ",\"thicknessIndex\":" + std::to_string(index) + ",\"thickness\":" + width + ",\"color\":" +
           std::to_string(kInk) + ",\"colorWeb\":\"#" + kInkText + "\"}," + firstPen_.substr(eraser);
  }

  // Picks a width in the open pen dialog: the width marks are the column of dots
  // left of the palette (whose first colour is the red), thinnest first.
  std::string pickWidth(const ScreenRect& dlg, int index) {
    const ScreenImage screen = testsupport::grabScreen();
    const ScreenRect palette = screen.bounds(kStripPenTip, dlg, 4);
    const ScreenRect column{dlg.x, palette.y - 10, palette.x - dlg.x - 4, dlg.y + dlg.height - palette.y};
    const auto dots = rowGroups(screen, kWidthDot, column);
    if (dots.size() != 3) return "the pen dialog shows " + std::to_string(dots.size()) + " width marks, not 3";
    input_.click(dots[index - 1].centreX(), dots[index - 1].centreY());
    return "";
  }

  // The fold tab: the small window of the strip's program right above the strip
  // (unfolded) or at the bottom of the screen (folded).
  testsupport::ScreenWindow foldTab(const std::string& cls) const {
    return testsupport::frontWindow([&](const auto& w) {
      return w.className == cls && w.title != kStripTitle && w.rect.height < 40 && w.rect.width < 200 &&
             w.rect.y + w.rect.height > 900;
    });
  }

  // The teacher folds the strip away with its tab and unfolds it again.
  std::string foldAndUnfold() {
    const auto shown = strip();
    const auto tab = foldTab(shown.className);
    if (!tab.id) return "no fold tab above the strip";
    input_.click(tab.rect.centreX(), tab.rect.centreY());
    if (!wait([&] { return strip().id == 0; })) return "the fold tab did not fold the strip";
    const auto folded = foldTab(shown.className);
    if (!folded.id) return "no fold tab once the strip is folded";
    input_.click(folded.rect.centreX(), folded.rect.centreY());
    if (!wait([&] { return strip().id != 0; })) return "the fold tab did not unfold the strip";
    return stripOnScreen();
  }

  std::string pen() {
    if (std::string e = foldAndUnfold(); !e.empty()) return e;
    ScreenRect dlg;
    if (std::string e = penDialog(dlg); !e.empty()) return e;
    const ScreenRect colour = testsupport::grabScreen().bounds(kInk, dlg, 4);
    const size_t usageBefore = frames(kUsage).size();
    input_.click(colour.centreX(), colour.centreY());
    if (!seen(kUsage, "\"eventid\":\"0000009A\"", "\"oid\":\"#24c367\"", usageBefore))
      return "no colour usage report";
    for (const auto& f : frames(kUsage))
      if (f.data.find("0000009A") != std::string::npos && f.data.find("\"moduleid\":\"00000004\"") == std::string::npos)
        return "the colour usage report is not the toolbar's: " + f.data;
    if (std::string e = pickWidth(dlg, 3); !e.empty()) return e;
    const std::string expected = expectedPen(3, "8.000000");
    if (!wait([&] { return !states("pen").empty() && states("pen").back().data == expected; }))
      return "the toolbar's pen state is\n  " + (states("pen").empty() ? "" : states("pen").back().data) +
             "\nnot\n  " + expected;
    // A subscriber that joins now gets the state the broker kept.
    ChildProcess late;
    std::vector<std::string> args = cliLogin("late");
    args.insert(args.end(), {"retained", kState, "--wait", "5"});
    late.start(cli(), args, out_ + "/late-subscriber.log");
    if (!wait([&] { return late.output().find(std::string(kState) + "\ttoolbar\t" + expected) != std::string::npos; }))
      return "a late subscriber did not get the pen state: " + late.output();
    return "";
  }

  std::string strokes() {
    if (std::string e = draw(y1_, strokeReports().size()); !e.empty()) return "first stroke: " + e;
    const int thick = strokeWidth(screen_, y1_);
    // The board took the focus with the stroke; the strip stays above it.
    if (!wait([&] { return desktop_->activeWindow() == board().id; })) return "the board is not active after the stroke";
    if (std::string e = stripOnScreen(); !e.empty()) return "the toolbar is not on screen over the active board: " + e;
    ScreenRect dlg;
    if (std::string e = penDialog(dlg); !e.empty()) return e;
    const size_t boardSaid = board_.output().size();
    if (std::string e = pickWidth(dlg, 1); !e.empty()) return e;
    if (!wait([&] { return !states("pen").empty() && states("pen").back().data == expectedPen(1, "3.000000"); }))
      return "the toolbar did not say the thin pen: " + states("pen").back().data;
    if (!boardTook(boardSaid, "\"thickness\":3.0,\"thicknessIndex\":1")) return "the whiteboard did not take the thin pen";
    if (std::string e = draw(y2_, strokeReports().size()); !e.empty()) return "second stroke: " + e;
    const int thin = strokeWidth(screen_, y2_);
    if (!inkAsWide(thick, kThickInk, kThickInk - 2) || !inkAsWide(thin, kThinInk, kThinInk - 2))
      return "the strokes are " + std::to_string(thick) + " and " + std::to_string(thin) + " px across, not " +
             std::to_string(kThickInk) + " and " + std::to_string(kThinInk);
    char resting[96];
    std::snprintf(resting, sizeof resting, "; ink under the resting pen after %.1f and %.1f ms", restingMs_[0],
                  restingMs_[1]);
    detail_ = "strokes " + std::to_string(thick) + " and " + std::to_string(thin) + " px across" + resting;
    restingMs_.clear();
    return "";
  }

  std::string undo() {
    StripButtons b;
    if (std::string e = stripButtons(b); !e.empty()) return e;
    const size_t before = frames(kShared).size();
    input_.click(b.undoX, b.undoY);
    if (!wait([&] {
          const auto list = frames(kShared);
          for (size_t i = before; i < list.size(); ++i)
            if (list[i].type == "toolbar" && list[i].data == "{\"directives\":\"undo\",\"arg\":{}}") return true;
          return false;
        }))
      return "the strip's undo said no undo";
    return untilScreen([&](const ScreenImage& screen) {
      const int first = inkAlong(screen, y1_), second = inkAlong(screen, y2_);
      if (first == 25 && second == 0) return std::string();
      return "ink at " + std::to_string(first) + " points of the first and " + std::to_string(second) +
             " of the second stroke";
    });
  }

  // Opens the more dialog from the strip and taps its icon drawn in `colour`; the
  // dialog is found open by its redo, which it offers in every scene.
  std::string tapMoreIcon(std::uint32_t colour) {
    StripButtons b;
    if (std::string e = stripButtons(b); !e.empty()) return e;
    ScreenRect dlg;
    if (std::string e = openDialog({b.moreX - 2, b.moreY - 2, 4, 4}, kMoreRedo, dlg); !e.empty())
      return "more dialog: " + e;
    const ScreenRect icon = testsupport::grabScreen().bounds(colour, dlg, 4);
    if (icon.empty()) return "the more dialog shows no icon in that colour";
    input_.click(icon.centreX(), icon.centreY());
    return "";
  }

  // The more dialog's redo brings the second stroke back; the dialog stays open
  // until the strip folds and unfolds.
  std::string redo() {
    const size_t before = frames(kShared).size();
    if (std::string e = tapMoreIcon(kMoreRedo); !e.empty()) return e;
    if (!sent(before, "toolbar", "{\"directives\":\"redo\",\"arg\":{}}")) return "the more dialog's redo said no redo";
    if (std::string e = untilScreen([&](const ScreenImage& screen) {
          const int first = inkAlong(screen, y1_), second = inkAlong(screen, y2_);
          if (first == 25 && second == 25) return std::string();
          return "ink at " + std::to_string(first) + " points of the first and " + std::to_string(second) +
                 " of the second stroke";
        });
        !e.empty())
      return e;
    return foldAndUnfold();
  }

  // A frame on the shared topic with this type word and data, after the first `after`.
  bool sent(size_t after, const std::string& type, const std::string& data) {
    return wait([&] {
      const auto list = frames(kShared);
      for (size_t i = after; i < list.size(); ++i)
        if (list[i].type == type && list[i].data == data) return true;
      return false;
    });
  }

  // The more dialog's writing board (offered while the whiteboard is not in front):
  // the strip folds, the board program comes up owned by the toolbar's drawing
  // window and expanded, and takes ink.
  std::string writingBoard() {
    ScreenRect r;
    if (std::string e = openWritingBoard(r); !e.empty()) return e;
    return writeOnBoard(r, r.y + r.height * 4 / 10);
  }

  // Opens the writing board from the more dialog; `r` is where it settled.
  std::string openWritingBoard(ScreenRect& r) {
    StripButtons b;
    if (std::string e = stripButtons(b); !e.empty()) return e;
    const std::string cls = strip().className;
    ScreenRect dlg;
    if (std::string e = openDialog({b.moreX - 2, b.moreY - 2, 4, 4}, kMoreSlideBoard, dlg); !e.empty())
      return "more dialog: " + e;
    const ScreenRect icon = testsupport::grabScreen().bounds(kMoreSlideBoard, dlg, 4);
    const size_t sharedBefore = frames(kShared).size(), usageBefore = frames(kUsage).size();
    input_.click(icon.centreX(), icon.centreY());
    if (!wait([&] { return strip().id == 0; })) return "the strip did not fold";
    if (!sent(sharedBefore, "toolbar", "{\"directives\":\"SetBoardVisible\",\"arg\":{\"visible\":\"1\"}}"))
      return "no SetBoardVisible 1";
    if (!seen(kUsage, "\"eventid\":\"000000CC\"", "", usageBefore)) return "no usage report of the opened board";
    const auto drawing = testsupport::frontWindow([&](const auto& w) {
      return w.className == cls && w.title == "DrawWindow";
    });
    if (!drawing.id) return "no drawing window of the toolbar";
    drawingWindow_ = drawing.id;
    stripClass_ = cls;
    testsupport::ScreenWindow board;
    if (!wait([&] {
          board = writingBoardWindow();
          return board.id && testsupport::transientFor(board.id) == drawing.id;
        }))
      return board.id ? "the writing board is not owned by the drawing window" : "no writing board window";
    r = settled(board.id);
    if (r.width <= 200) return "the writing board does not settle";
    detail_ = "writing board " + rectText(r);
    return "";
  }

  // Where the window is once it stays put for longer than the board's slide takes
  // (200 ms): on a loaded machine the slide can stand still between two looks.
  ScreenRect settled(std::uint64_t window) {
    ScreenRect last = testsupport::windowRect(window);
    Clock::time_point since = Clock::now();
    wait([&] {
      const ScreenRect r = testsupport::windowRect(window);
      if (r.x != last.x || r.y != last.y || r.width != last.width || r.height != last.height) {
        last = r;
        since = Clock::now();
        return false;
      }
      return Clock::now() - since >= std::chrono::milliseconds(300);
    });
    return last;
  }

  // A stroke across the writing board at y lands on it: its white ink shows along the
  // drag, the toolbar's ink nowhere along it.
  std::string writeOnBoard(const ScreenRect& r, int y) {
    const int x0 = r.x + r.width * 3 / 10, x1 = r.x + r.width * 7 / 10;
    const auto reached = testsupport::windowAt((x0 + x1) / 2, y);
    if (reached.id != writingBoardWindow().id)
      return "a tap on the writing board reaches \"" + reached.title + "\" (" + reached.className + ")";
    input_.drag(x0, y, x1, y, 40, 4);
    return untilScreen([&](const ScreenImage& screen) {
      int ink = 0, theirs = 0, probes = 0;
      // The board shows the page scaled down: a fast, thin stroke is drawn smooth and
      // its brightest pixels can stay well short of white, still far from the board.
      for (int x = x0 + 30; x <= x1 - 30; x += 20, ++probes) {
        ink += screen.count(kWritingInk, {x, y - 4, 1, 9}, 100) > 0;
        theirs += screen.count(kDeskInk, {x, y - 4, 1, 9}, 40) > 0;
      }
      if (ink == probes && theirs == 0) return std::string();
      return std::to_string(ink) + " of " + std::to_string(probes) +
             " points along the drag show ink on the writing board, " + std::to_string(theirs) +
             " the toolbar's ink";
    });
  }

  // By the server's stacking order, `upper` lies above `lower`.
  static bool stackedAbove(std::uint64_t upper, std::uint64_t lower) {
    int u = -1, l = -1, i = 0;
    for (const auto& w : testsupport::screenWindows()) {
      if (w.id == upper) u = i;
      if (w.id == lower) l = i;
      ++i;
    }
    return u >= 0 && l >= 0 && u > l;
  }
  std::string boardAbove(std::uint64_t other, const std::string& what) {
    const std::uint64_t board = writingBoardWindow().id;
    if (!wait([&] { return stackedAbove(board, other); })) return "the writing board lies under " + what;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // and stays above it
    return stackedAbove(board, other) ? "" : "the writing board went under " + what;
  }

  // Takes the strip's pen unless it is the selected tool (a tap on the selected pen
  // opens its dialog).
  std::string takeStripPen() {
    StripButtons b;
    if (std::string e = stripButtons(b); !e.empty()) return e;
    if (selected(b.pen)) return "";
    input_.click(b.pen.centreX(), b.pen.centreY());
    return wait([&] { return selected(b.pen); }) ? "" : "the strip's pen was not taken";
  }

  // On the desktop the teacher takes the strip's pen and draws across the lower half of
  // the screen, then opens the writing board over that ink: it lies above the
  // toolbar's drawing window and hides the ink under it. With the strip's pen taken
  // again, the board still takes its own pen.
  std::string writingBoardOverInk() {
    if (std::string e = takeStripPen(); !e.empty()) return "on the desktop: " + e;
    input_.drag(kDeskInkFrom, kDeskInkY, kDeskInkTo, kDeskInkY, 40, 4);
    const int probes = (kDeskInkTo - kDeskInkFrom - 100) / 25 + 1;
    if (std::string e = untilScreen([&](const ScreenImage& screen) {
          const int ink = inkAlong(screen, kDeskInkY, kDeskInkFrom + 50, kDeskInkTo - 50, kDeskInk);
          return ink == probes ? "" : std::to_string(ink) + " of " + std::to_string(probes) +
                                          " points along the desktop stroke show its ink";
        });
        !e.empty())
      return e;
    const int deskInk = strokeWidth(screen_, kDeskInkY, kDeskInk, kDeskInkFrom + 100, kDeskInkTo - 100);
    if (!inkAsWide(deskInk, kDeskInkWide, 1))
      return "the desktop ink is " + std::to_string(deskInk) + " px across, more than " + std::to_string(kDeskInkWide);
    ScreenRect r;
    if (std::string e = openWritingBoard(r); !e.empty()) return e;
    const ScreenRect& docked = scaled_.writingBoard;
    const auto isDocked = [&docked](const ScreenRect& at) {
      return at.x == docked.x && at.y == docked.y && at.width == docked.width && at.height == docked.height;
    };
    // A loaded machine may hold the board's last move (to its full height) back longer
    // than a settled look waits: it is judged where it ends up.
    if (!isDocked(r)) wait([&] { return isDocked(r = testsupport::windowRect(writingBoardWindow().id)); });
    writingRect_ = r;
    if (!isDocked(r))
      return "the writing board docked at " + rectText(r) + ", not " + rectText(docked);
    detail_ = "desktop ink " + std::to_string(deskInk) + " px across; writing board " + rectText(r);
    if (kDeskInkY < r.y + 40 || kDeskInkY > r.y + r.height - 80 || r.x < kDeskInkFrom + 200)
      return "the desktop ink does not cross the writing board";
    if (std::string e = boardAbove(drawingWindow_, "the toolbar's drawing window"); !e.empty()) return e;
    if (std::string e = untilScreen([&](const ScreenImage& screen) {
          const int under =
              inkAlong(screen, kDeskInkY, r.x + 40, std::min(r.x + r.width, kDeskInkTo) - 40, kDeskInk);
          const int beside = inkAlong(screen, kDeskInkY, kDeskInkFrom + 50, r.x - 40, kDeskInk);
          const int besideProbes = (r.x - 40 - kDeskInkFrom - 50) / 25 + 1;
          if (under == 0 && beside == besideProbes) return std::string();
          return "the desktop ink shows at " + std::to_string(under) + " points over the writing board and " +
                 std::to_string(beside) + " of " + std::to_string(besideProbes) + " beside it";
        });
        !e.empty())
      return e;
    // The strip comes back with its fold tab, and its pen is taken again.
    const auto folded = foldTab(stripClass_);
    if (!folded.id) return "no fold tab of the folded strip";
    input_.click(folded.rect.centreX(), folded.rect.centreY());
    if (!wait([&] { return strip().id != 0; })) return "the fold tab did not unfold the strip";
    if (std::string e = takeStripPen(); !e.empty()) return "with the writing board up: " + e;
    return writeOnBoard(r, r.y + r.height * 3 / 10);
  }

  // The strip's whiteboard button brings the whiteboard back, and the toolbar folds the
  // writing board to its side tab for it: the tab stays above the whiteboard, and
  // nothing of the writing board but the tab is left on the screen.
  std::string writingBoardCollapsed() {
    StripButtons b;
    if (std::string e = stripButtons(b); !e.empty()) return e;
    const ScreenRect ppt = testsupport::grabScreen().bounds(testsupport::kStripPpt, b.strip, 4);
    if (ppt.empty()) return "no presentation button shows on the strip";
    const size_t before = frames(kShared).size(), said = standin_.output().size();
    input_.click(ppt.centreX() + (b.eraser.centreX() - b.pen.centreX()), b.undoY);
    if (std::string e = boardBack(before, said); !e.empty()) return "the strip's whiteboard: " + e;
    if (!sent(before, "toolbar", "{\"directives\":\"SetBoardVisible\",\"arg\":{\"visible\":\"0\"}}"))
      return "the toolbar did not fold the writing board for the whiteboard";
    const std::uint64_t id = writingBoardWindow().id;
    if (!id) return "no writing board window";
    if (!wait([&] { return testsupport::windowRect(id).x > 1920 - writingRect_.width / 8; }))
      return "the writing board did not collapse";
    const ScreenRect r = settled(id);
    if (std::string e = boardAbove(board().id, "the whiteboard"); !e.empty()) return e;
    // Right of the tab's left edge only the tab: its white arrow and text show, the
    // board's page nowhere in its rows.
    const ScreenRect rows{1920 - writingRect_.width / 4, r.y, writingRect_.width / 4, r.height};
    if (std::string e = untilScreen([&](const ScreenImage& screen) {
          const ScreenRect tab = screen.bounds(kWritingInk, {r.x, r.y, 1920 - r.x, r.height}, 30);
          const int page = screen.count(kWritingPage, rows, 6);
          if (!tab.empty() && tab.height >= 3 * tab.width && page == 0) return std::string();
          return "at the edge the writing board shows " + std::to_string(page) + " pixels of its page and a tab of " +
                 std::to_string(tab.width) + "x" + std::to_string(tab.height);
        });
        !e.empty())
      return e;
    collapsedTab_ = screen_.bounds(kWritingInk, {r.x, r.y, 1920 - r.x, r.height}, 30);
    if (r.x != kScreenWidth - scaled_.foldedWidth)
      return "the folded writing board leaves " + std::to_string(kScreenWidth - r.x) + " px on the screen, not " +
             std::to_string(scaled_.foldedWidth);
    // Its tab takes a tap, and nothing else of its band does: left of the tab, above
    // and below it the whiteboard gets the tap.
    const std::uint64_t whiteboard = board().id;
    const testsupport::ScreenWindow onTab = testsupport::windowAt(collapsedTab_.centreX(), collapsedTab_.centreY());
    if (onTab.id != id) return "a tap on the folded writing board's tab reaches \"" + onTab.title + "\"";
    const std::pair<int, int> band[] = {{r.x + 2, collapsedTab_.centreY()},
                                        {collapsedTab_.centreX(), r.y + 4},
                                        {collapsedTab_.centreX(), r.y + r.height - 4}};
    for (const auto& [x, y] : band) {
      const testsupport::ScreenWindow reached = testsupport::windowAt(x, y);
      if (reached.id != whiteboard)
        return "a tap at " + std::to_string(x) + "," + std::to_string(y) + " beside the folded writing board's tab reaches \"" +
               reached.title + "\", not the whiteboard";
    }
    detail_ = "collapsed at x " + std::to_string(r.x) + ", " + std::to_string(1920 - r.x) + " px on the screen";
    return "";
  }

  // The teacher taps the tab over the whiteboard: the writing board expands above the
  // whiteboard and its stroke lands on it, not on the whiteboard.
  std::string writingBoardOverWhiteboard() {
    const size_t before = frames(kShared).size(), strokesBefore = strokeReports().size();
    input_.click(collapsedTab_.centreX(), collapsedTab_.centreY());
    if (!seen(kShared, "\"directives\":\"setToolbarState\"", "\"state\":false", before))
      return "the writing board did not say it expanded";
    const std::uint64_t id = writingBoardWindow().id;
    if (!wait([&] {
          const ScreenRect r = testsupport::windowRect(id);
          return r.x == writingRect_.x && r.y == writingRect_.y;
        }))
      return "the writing board did not expand to where it was";
    if (std::string e = boardAbove(board().id, "the whiteboard"); !e.empty()) return e;
    const ScreenRect r = settled(id);
    if (std::string e = writeOnBoard(r, r.y + r.height * 5 / 10); !e.empty()) return e;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (strokeReports().size() != strokesBefore) return "the whiteboard took the stroke";
    return "";
  }

  testsupport::ScreenWindow writingBoardWindow() const {
    return testsupport::frontWindow([](const auto& w) { return w.title == "simpleBoard"; });
  }

  // The logo menu's desktop entry: the boards go, the strip stays.
  std::string desktop() {
    StripButtons b;
    if (std::string e = stripButtons(b); !e.empty()) return e;
    if (b.logo.empty()) return "no logo shows on the strip";
    ScreenRect dlg;
    if (std::string e = openDialog(b.logo, kLogoDesktop, dlg); !e.empty()) return "logo dialog: " + e;
    const ScreenRect icon = testsupport::grabScreen().bounds(kLogoDesktop, dlg, 4);
    const size_t before = frames(kShared).size();
    input_.click(icon.centreX(), icon.centreY());
    if (!sent(before, "GotoDesktop", "{}")) return "the desktop entry said no GotoDesktop";
    if (!wait([&] { return board().id == 0; })) return "the whiteboard is still shown";
    if (!seen(kShared, "\"directives\":\"ctrlWndChanged\"", "\"id\":\"32\"", before))
      return "the toolbar did not say that no watched window is in front";
    if (std::string e = stripOnScreen(); !e.empty()) return "the strip did not stay: " + e;
    return stripShowsDesktop();
  }

  // The toolbar's whiteboard buttons ask the AI board for the whiteboard, which the
  // home stand-in plays by starting it: the second start brings the hidden board
  // back. Hidden by the logo menu's desktop (the step before), the strip's button
  // brings it back; hidden by its own minimise button, the logo menu's entry does.
  // It ends hidden by that button again, as the desktop step left it.
  std::string whiteboard() {
    StripButtons b;
    if (std::string e = stripButtons(b); !e.empty()) return e;
    const ScreenRect ppt = testsupport::grabScreen().bounds(testsupport::kStripPpt, b.strip, 4);
    if (ppt.empty()) return "no presentation button shows on the strip";
    size_t before = frames(kShared).size(), said = standin_.output().size();
    input_.click(ppt.centreX() + (b.eraser.centreX() - b.pen.centreX()), b.undoY);
    if (std::string e = boardBack(before, said); !e.empty()) return "the strip's whiteboard: " + e;
    if (std::string e = minimiseBoard(); !e.empty()) return e;

    if (std::string e = stripButtons(b); !e.empty()) return e;
    if (b.logo.empty()) return "no logo shows on the strip";
    ScreenRect dlg;
    if (std::string e = openDialog(b.logo, kLogoDesktop, dlg); !e.empty()) return "logo dialog: " + e;
    const ScreenImage screen = testsupport::grabScreen();
    const ScreenRect desktopIcon = screen.bounds(kLogoDesktop, dlg, 4);
    const ScreenRect icon = screen.bounds(testsupport::kWhiteboardLine,
                                          {dlg.x, desktopIcon.y, desktopIcon.x - dlg.x, desktopIcon.height}, kThinLine);
    if (icon.empty()) return "no whiteboard entry shows in the logo menu";
    before = frames(kShared).size();
    said = standin_.output().size();
    input_.click(icon.centreX(), icon.centreY());
    if (std::string e = boardBack(before, said); !e.empty()) return "the logo menu's whiteboard: " + e;
    return minimiseBoard();
  }
  // The button asked the AI board for the whiteboard, the stand-in started it (its
  // output past `said`) and the board is back in front.
  std::string boardBack(size_t before, size_t said) {
    if (!sent(before, "AIboard", "{\"directives\":\"openWhiteboard\"}")) return "no openWhiteboard was said";
    if (!wait([&] { return board().id != 0 && desktop_->activeWindow() == board().id; }))
      return "the board did not come back in front; the stand-in said: " + standin_.output().substr(said);
    if (standin_.output().find("openWhiteboard: started the whiteboard", said) == std::string::npos)
      return "the board came back without the stand-in starting it";
    if (!seen(kShared, "{\"directives\":\"ctrlWndChanged\",\"arg\":{\"id\":\"0\"}}", "", before))
      return "the toolbar did not see the board in front";
    return "";
  }
  // The board's own minimise button, the first of its left bar. Done once the
  // toolbar has seen the desktop in front (a change of the window in front closes
  // the toolbar's dialogs) and its strip shows the desktop's buttons.
  std::string minimiseBoard() {
    const size_t before = frames(kShared).size();
    input_.click(leftBar_.x + leftBar_.width / 4, leftBar_.centreY());
    if (!wait([&] { return board().id == 0; })) return "the board's minimise button did not hide it";
    if (!seen(kShared, "\"directives\":\"ctrlWndChanged\"", "\"id\":\"32\"", before))
      return "the toolbar did not see the board go";
    return stripShowsDesktop();
  }

  std::string eraser() {
    StripButtons b;
    if (std::string e = stripButtons(b); !e.empty()) return e;
    const size_t before = states("eraser").size(), boardSaid = board_.output().size();
    input_.click(b.eraser.centreX(), b.eraser.centreY());
    if (!wait([&] { return states("eraser").size() > before; })) return "the toolbar said no eraser";
    if (!boardTook(boardSaid, "\"directives\":\"eraser\"")) return "the whiteboard did not take the eraser";
    input_.drag(750, y1_ - 80, 750, y1_ + 80, 40, 4);
    return untilScreen([&](const ScreenImage& screen) {
      const int swept = inkAlong(screen, y1_, 740, 760);
      const int kept = inkAlong(screen, y1_, 450, 650) + inkAlong(screen, y1_, 850, 1050);
      if (swept == 0 && kept == 18) return std::string();
      return std::to_string(swept) + " points in the swept band still show ink; " + std::to_string(kept) +
             " of 18 beside it do";
    });
  }

  std::string clear() {
    StripButtons b;
    if (std::string e = stripButtons(b); !e.empty()) return e;
    if (!selected(b.eraser)) return "the eraser is not marked selected";
    ScreenRect dlg;
    if (std::string e = openDialog(b.eraser, kKnob, dlg); !e.empty()) return "eraser dialog: " + e;
    const ScreenImage screen = testsupport::grabScreen();
    const ScreenRect knob = screen.bounds(kKnob, dlg, 4);
    const ScreenRect track = screen.bounds(kTrack, {dlg.x, knob.centreY(), dlg.width, 1}, 2);
    if (knob.empty() || track.empty()) return "no slide-to-clear shows in the eraser dialog";
    const size_t sharedBefore = frames(kShared).size(), pensBefore = states("pen").size();
    input_.drag(knob.centreX(), knob.centreY(), track.x + track.width + 10, knob.centreY(), 40, 5);
    if (!seen(kShared, "{\"directives\":\"clear\",\"arg\":{}}", "", sharedBefore)) return "the slide said no clear";
    if (!wait([&] { return states("pen").size() > pensBefore; })) return "the toolbar did not say the pen after the clear";
    return untilScreen([&](const ScreenImage& screen) {
      const int ink = screen.count(kInk, {0, 0, 1920, 800}, 40);
      return ink == 0 ? "" : std::to_string(ink) + " ink pixels remain on the page";
    });
  }

  // The strip's buttons right of undo, one pitch apart: interaction, then subject.
  std::string stripButtonAfterUndo(int steps, int& x, int& y) {
    StripButtons b;
    if (std::string e = stripButtons(b); !e.empty()) return e;
    const int pitch = b.undoX - b.eraser.centreX();
    x = b.undoX + steps * pitch;
    y = b.undoY;
    return "";
  }
  // Taps a strip button and then the icon of colour `icon` in the dialog it opens.
  std::string tapInDialog(int x, int y, std::uint32_t icon, const char* what) {
    const std::string cls = strip().className;
    input_.click(x, y);
    ScreenRect where;
    const bool open = wait([&] {
      const auto d = dialog(strip().rect, cls);
      if (!d.id) return false;
      where = testsupport::grabScreen().bounds(icon, d.rect, 8);
      return where.width > 10 && where.height > 10;
    });
    if (!open) return std::string("no ") + what + " shows";
    input_.click(where.centreX(), where.centreY());
    return "";
  }
  size_t usages(const std::string& eventId, size_t after) const {
    const auto list = frames(kUsage);
    size_t n = 0;
    for (size_t i = after; i < list.size(); ++i)
      n += list[i].data.find("\"eventid\":\"" + eventId + "\"") != std::string::npos;
    return n;
  }

  std::string interaction() {
    int x = 0, y = 0;
    if (std::string e = stripButtonAfterUndo(1, x, y); !e.empty()) return e;
    const size_t sharedBefore = frames(kShared).size(), usageBefore = frames(kUsage).size();
    if (std::string e = tapInDialog(x, y, kRandomIcon, "random picker in the interaction dialog"); !e.empty())
      return e;
    if (!wait([&] {
          const auto list = frames(kShared);
          for (size_t i = sharedBefore; i < list.size(); ++i)
            if (list[i].type == "OpenRandom") return true;
          return false;
        }))
      return "no OpenRandom on " + std::string(kShared);
    if (!wait([&] { return usages("00000084", usageBefore) == 2; }))
      return std::to_string(usages("00000084", usageBefore)) + " usage reports 00000084, not 2";
    // The select tool is marked again: the button left of the pen.
    StripButtons b;
    if (std::string e = stripButtons(b); !e.empty()) return e;
    const int pitch = b.undoX - b.eraser.centreX();
    const ScreenRect select{b.pen.x - pitch, b.pen.y, b.pen.width, b.pen.height};
    if (!wait([&] { return selected(select) && !selected(b.pen) && !selected(b.eraser); }))
      return "the select tool is not marked after the interaction";
    return "";
  }

  std::string subject() {
    int x = 0, y = 0;
    if (std::string e = stripButtonAfterUndo(2, x, y); !e.empty()) return e;
    const size_t sharedBefore = frames(kShared).size(), usageBefore = frames(kUsage).size();
    if (std::string e = tapInDialog(x, y, kDrawingBoardIcon, "app on the math page"); !e.empty()) return e;
    if (!seen(kShared, "{\"directives\":\"homeCallUserApp\",\"from\":\"Toolbar\"",
              "\"appname\":\"networkDrawingBoard\"", sharedBefore))
      return "no homeCallUserApp for the math page's app";
    if (!seen(kUsage, "\"eventid\":\"000000BE\"", "", usageBefore)) return "no usage report 000000BE";
    return "";
  }

  // A process of this name runs (its /proc comm); with `folder`, only one whose program
  // lies in that folder (another test on the machine may run a program of that name).
  static bool processRunning(const std::string& name, const std::string& folder = "") {
    bool found = false;
    DIR* proc = ::opendir("/proc");
    for (dirent* e; proc && !found && (e = ::readdir(proc));) {
      if (std::atoi(e->d_name) <= 0) continue;
      const std::string dir = std::string("/proc/") + e->d_name;
      std::ifstream comm(dir + "/comm");
      std::string text;
      std::getline(comm, text);
      std::ifstream stat(dir + "/stat");
      std::string st((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
      const size_t close = st.rfind(')');
      const bool zombie = close != std::string::npos && close + 2 < st.size() && st[close + 2] == 'Z';
      found = text == name && !zombie;
      if (found && !folder.empty()) {
        std::error_code ec;
        const std::string exe = fs::read_symlink(dir + "/exe", ec).string();
        found = !ec && exe.rfind(fs::weakly_canonical(folder).string() + "/", 0) == 0;
      }
    }
    if (proc) ::closedir(proc);
    return found;
  }

  // The e-book viewer asks for focus mode; the toolbar starts the focus tool, which
  // covers the screen with the board as it was (shaded, the first-use guide on it);
  // a drag places the spotlight, its insert button hands the picture to the
  // whiteboard and hides the tool; a second request shows the running tool again,
  // and the exit button ends it.
  std::string focus() {
    const ScreenImage before = testsupport::grabScreen();
    ChildProcess viewer;
    std::vector<std::string> args = cliLogin("ebook-viewer");
    args.insert(args.end(), {"publish", kShared, "ebook", "{\"directives\":\"focusReady\"}"});
    if (!viewer.start(cli(), args, log("ebook-viewer")) || viewer.waitExit(msLeft()) != 0)
      return "the e-book viewer could not publish: " + viewer.output();
    testsupport::ScreenWindow focus;
    if (!wait([&] {
          focus = testsupport::frontWindow([](const auto& w) { return w.className == "SpotlightWnd" && w.viewable; });
          return focus.id != 0 && focus.rect.width == 1920 && focus.rect.height == 1080;
        }))
      return "no focus window covers the screen";
    // Shaded: the board's own pixels, darker, away from the guide; the guide in the middle.
    const auto sum = [](std::uint32_t rgb) { return (rgb >> 16 & 0xff) + (rgb >> 8 & 0xff) + (rgb & 0xff); };
    const auto shaded = [&](const ScreenImage& s, int x, int y) {
      return sum(s.at(x, y)) * 2 < sum(before.at(x, y));
    };
    // Each check grabs only the area of the points it looks at.
    if (std::string e = untilScreen([&](const ScreenImage& s) {
          if (!shaded(s, 100, 100)) return std::string("the desktop is not shaded");
          return s.near(640, 770, 0x1A1D24, 16) ? std::string() : std::string("no guide shows");
        }, {100, 100, 541, 671});
        !e.empty())
      return e;
    savePng(screen_, out_ + "/focus-guide.png");
    // A drag removes the guide and places the spotlight: the board inside, darker outside.
    // The focus window draws the frame from the sixth motion it sees, and a slow
    // program has its quick motions merged: each of the first eight motions waits
    // until the focus tool has logged it.
    spotlight_test::dragSeen(input_, [&] { return spotlightMotions(); }, 600, 300, 1100, 600);
    if (std::string e = untilScreen([&](const ScreenImage& s) {
          if (!s.near(850, 450, before.at(850, 450), 6)) return std::string("the spotlight does not show the board");
          if (!shaded(s, 400, 450)) return std::string("outside the spotlight is not shaded");
          return s.near(640, 770, 0x1A1D24, 16) ? std::string("the guide stayed") : std::string();
        }, {400, 450, 451, 321});
        !e.empty())
      return e;
    savePng(screen_, out_ + "/focus-spotlight.png");
    // The bar hangs white below the spotlight; its third button inserts the picture
    // into the whiteboard, which only hides the focus tool.
    const size_t pageBefore = frames(kBoardPage).size();
    ScreenRect bar;
    if (std::string e = untilScreen([&](const ScreenImage& s) {
          bar = s.bounds(0xFFFFFF, {300, 620, 1200, 60}, 4);
          return bar.width >= 250 ? std::string() : std::string("no action bar shows below the spotlight");
        }, {300, 620, 1200, 60});
        !e.empty())
      return e;
    savePng(screen_, out_ + "/focus-bar.png");
    input_.click(bar.x + 2 * 56 + 28, bar.y + 20);
    if (!seen(kBoardPage, "insertImgToWB", "focus_cut_", pageBefore)) return "no picture went to the whiteboard";
    if (std::string e = insertedInTheMiddle(pageBefore); !e.empty()) return e;
    if (!wait([&] { return !testsupport::frontWindow([](const auto& w) {
                              return w.className == "SpotlightWnd" && w.viewable; }).id; }))
      return "the focus window stayed after the insert";
    if (!processRunning("spotlight", suite_)) return "the focus tool ended after the insert";
    // A second request finds the tool running: the toolbar orders a show from the
    // viewer, and the window shows a fresh capture, shaded.
    const size_t focusBefore = frames(kFocusTopic).size();
    ChildProcess again;
    if (!again.start(cli(), args, log("ebook-viewer-again")) || again.waitExit(msLeft()) != 0)
      return "the e-book viewer could not publish again: " + again.output();
    if (!seen(kFocusTopic, "\"order\":\"showSpotlightWnd\"", "\"isEbook\":1", focusBefore))
      return "the toolbar did not order the running focus tool to show";
    if (!wait([&] { return testsupport::frontWindow([](const auto& w) {
                             return w.className == "SpotlightWnd" && w.viewable; }).id != 0; }))
      return "the focus window did not show again";
    if (std::string e = untilScreen([&](const ScreenImage& s) {
          return shaded(s, 100, 100) && shaded(s, 850, 450) ? std::string() : std::string("the new capture is not shaded");
        }, {100, 100, 751, 351});
        !e.empty())
      return e;
    // On top of the suite's windows: a click at the centre reaches it.
    const testsupport::ScreenWindow centre = testsupport::windowAt(960, 540);
    if (centre.className != "SpotlightWnd") return "a click at the centre reaches " + centre.title + ", not the focus window";
    savePng(screen_, out_ + "/focus-again.png");
    const ScreenRect exit = testsupport::grabScreen({0, 880, 300, 200}).bounds(0xE5484D, {0, 880, 300, 200}, 8);
    if (exit.empty()) return "no exit button shows";
    input_.click(exit.x + exit.width / 3, exit.y + exit.height * 2 / 3);
    if (!wait([&] { return !processRunning("spotlight", suite_); })) return "the focus tool did not end";
    if (!seen(kFocusTopic, "{\"directives\":\"clearScreen\",\"arg\":{\"from\":\"focus\"}}", "", focusBefore) ||
        !seen(kFocusTopic, "{\"directives\":\"setToolbarVisible\",\"arg\":{\"visible\":1}}", "", focusBefore) ||
        !seen(kUsage, "\"eventid\":\"00000035\""))
      return "the focus tool ended without clearing and showing the toolbar";
    if (!wait([&] { return stripOnScreen().empty(); })) return "the toolbar is not on screen after focus mode: " + stripOnScreen();
    detail_ = "focus window " + std::to_string(focus.id) + " covered the screen, gave the board its picture, showed again and ended";
    return "";
  }

  // The picture goes to the middle of the whiteboard's page: its size in the screen's
  // pixels, its place in 96-dpi units.
  std::string insertedInTheMiddle(size_t pageBefore) const {
    const auto list = frames(kBoardPage);
    static const std::regex place(R"(left\W+(\d+)\W+top\W+(\d+)\W+width\W+(\d+)\W+height\W+(\d+))");
    for (size_t i = pageBefore; i < list.size(); ++i) {
      std::smatch m;
      if (list[i].data.find("insertImgToWB") == std::string::npos || !std::regex_search(list[i].data, m, place))
        continue;
      const int left = std::stoi(m[1]), top = std::stoi(m[2]), w = std::stoi(m[3]), h = std::stoi(m[4]);
      const float k = static_cast<float>(dpi_ / 96.0);
      const int x = static_cast<int>((kScreenWidth / 2 - w / 2) / k), y = static_cast<int>((kScreenHeight / 2 - h / 2) / k);
      if (left == x && top == y) return "";
      return "the picture of " + std::to_string(w) + "x" + std::to_string(h) + " goes to " + std::to_string(left) + "," +
             std::to_string(top) + ", not " + std::to_string(x) + "," + std::to_string(y);
    }
    return "the picture's place is not in the whiteboard's order";
  }

  // Lines that say something went wrong.
  static bool errorLine(const std::string& line) {
    static const std::regex bad("error|fail|fatal|abort|crash|segmentation|destroyed while|qobject|"
                                "错误|失败|异常|崩溃",
                                std::regex::icase);
    return std::regex_search(line, bad);
  }

  std::string end() {
    // Every log as it stands before the end: what the ending adds is checked.
    std::map<std::string, size_t> before;
    auto logs = [&] {
      return filesWhere(home_.path(), [](const fs::directory_entry& e) {
        return e.is_regular_file() && (e.path().extension() == ".log" || e.path().extension() == ".txt");
      });
    };
    for (const auto& file : logs()) before[file] = fs::file_size(file);
    for (auto* p : {&kbusd_, &standin_, &classbar_, &board_}) before[p->outFile()] = fs::file_size(p->outFile());

    // The strokes drawn fill more than a batch: the whiteboard posted one by now.
    const size_t strokesDrawn = strokeReports().size();
    if (strokesDrawn >= 2 && !wait([&] { return inkUpload_.request_count() > 0; }))
      return "after " + std::to_string(strokesDrawn) + " strokes the whiteboard posted no ink batch";

    if (std::string e = endSession(); !e.empty()) return e;

    std::vector<std::string> problems;
    std::vector<std::string> all = logs();
    for (auto* p : {&kbusd_, &standin_, &classbar_, &board_}) all.push_back(p->outFile());
    for (const auto& file : all) {
      std::ifstream in(file, std::ios::binary);
      in.seekg(static_cast<std::streamoff>(before.count(file) ? before[file] : 0));
      for (std::string line; std::getline(in, line);)
        if (errorLine(line)) problems.push_back(fs::path(file).filename().string() + ": " + line);
    }
    if (!problems.empty()) return "error lines from the shutdown: " + joined(problems);
    const auto dumps = filesWhere(home_.path(), [](const auto& e) { return e.path().extension() == ".dmp"; });
    if (!dumps.empty()) return "crash dumps: " + joined(dumps);
    // Every named lock can be taken at once, and no local socket is left behind.
    for (const auto& lock :
         filesWhere(home_.path() + "/runtime", [](const auto& e) { return e.path().extension() == ".lock"; })) {
      const int fd = ::open(lock.c_str(), O_RDWR);
      const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
      if (fd >= 0) ::close(fd);
      if (!free) return lock + " is still held";
    }
    const auto sockets = filesWhere(home_.path(), [](const fs::directory_entry& e) {
      std::error_code ec;
      return e.symlink_status(ec).type() == fs::file_type::socket;
    });
    if (!sockets.empty()) return "sockets left: " + joined(sockets);
    if (std::string left = leftChildren(); !left.empty()) return "processes left: " + left;
    if (writingBoardWindow().id) return "the writing board is still shown";
    detail_ = "all ended with 0; " + std::to_string(all.size()) + " logs without an error line from the end; ink batches posted: " +
              std::to_string(inkUpload_.request_count());
    return "";
  }

  // Children of this process other than the X session's.
  static std::string leftChildren() {
    std::string left;
    DIR* proc = ::opendir("/proc");
    for (dirent* e; proc && (e = ::readdir(proc));) {
      const int pid = std::atoi(e->d_name);
      if (pid <= 0) continue;
      std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
      std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
      const size_t close = text.rfind(')');
      if (close == std::string::npos) continue;
      const std::string name = text.substr(text.find('(') + 1, close - text.find('(') - 1);
      char state = 0;
      int ppid = 0;
      std::sscanf(text.c_str() + close + 1, " %c %d", &state, &ppid);
      if (ppid != ::getpid()) continue;
      if (state == 'Z') {
        ::waitpid(pid, nullptr, WNOHANG);  // ended and handed over: reaped here
        continue;
      }
      if (name != "Xvfb" && name != "openbox" && name != "xcompmgr")
        left += (left.empty() ? "" : ", ") + name + " (" + std::to_string(pid) + ")";
    }
    if (proc) ::closedir(proc);
    return left;
  }

  std::string killed() {
    ++round_;
    if (std::string e = startSuite(); !e.empty()) return e;
    if (!wait([&] { return board().id != 0; })) return "no board window";
    if (std::string e = loggedIn(); !e.empty()) return e;
    for (auto* p : {&board_, &classbar_, &standin_, &kbusd_}) p->kill();
    observer_->process().kill();
    stateObserver_->process().kill();
    if (!wait([&] { return board().id == 0 && strip().id == 0; })) return "the windows stayed after the kill";
    return "";
  }

  std::string upAgain() {
    ++round_;
    if (std::string e = startSuite(); !e.empty()) return e;
    if (!wait([&] { return board().id != 0; })) return "no board window after the kill";
    if (std::string e = loggedIn(); !e.empty()) return e;
    if (!seen(kShared, "{\"directives\":\"ctrlWndChanged\",\"arg\":{\"id\":\"0\"}}"))
      return "no ctrlWndChanged for the board";
    if (std::string e = stripOnScreen(); !e.empty()) return "the toolbar is not on screen: " + e;
    return "";
  }

  std::string endAgain() { return endSession(); }

  kbusd_test::TempHome home_;
  std::string out_, suite_;
  const int dpi_;
  const ScaledGeometry scaled_;  // what the scale rules make of the screen at dpi_
  ScreenRect leftBar_;           // the whiteboard's left bar as the screen shows it
  // Outlives the programs, which may be posting when they are ended.
  testhttp::Server inkUpload_{inkUploadAnswer};
  ChildProcess kbusd_, standin_, classbar_, board_;
  std::unique_ptr<BusObserver> observer_, stateObserver_;
  std::unique_ptr<platform::DesktopWindows> desktop_;
  testsupport::XTestInput input_;
  Clock::time_point deadline_;
  int round_ = 1;

  std::uint64_t drawingWindow_ = 0;  // the toolbar's drawing window, the writing board's owner
  std::string stripClass_;
  ScreenRect writingRect_;   // where the writing board opened
  ScreenRect collapsedTab_;  // the collapsed writing board's tab as the screen shows it
  std::string firstPen_;  // the toolbar's first pen state for the board
  std::uint32_t boardColour_ = 0;
  bool firstSession_ = true;  // the private home starts without the teacher's settings
  const int y1_ = 360, y2_ = 560;  // the two strokes
  ScreenImage screen_;
  std::string detail_;  // what the step measured, for its report line
  std::vector<double> restingMs_;
};


std::string startDesktop(testsupport::XSession& x, int dpi) {
  testsupport::XSessionOptions options;
  options.compositor = true;
  options.dpi = dpi;
  return x.start(options) ? "" : x.error();
}

std::vector<std::string> classroomSteps() {
  std::vector<std::string> names;
  for (const auto& step : Classroom::script()) names.push_back(step.first);
  return names;
}

bool runClassroom(const std::string& outDir, const std::function<void(const StepReport&)>& report,
                  const ClassroomOptions& options) {
  fs::create_directories(outDir);
  Classroom room(outDir, options.dpi);
  return room.run(report, options.steps);
}

RunningClassroom::RunningClassroom(const std::string& outDir) {
  fs::create_directories(outDir);
  room_ = std::make_unique<Classroom>(outDir);
}
// The programs' logs stay with the measurement's output, also when a wait on the
// programs failed.
RunningClassroom::~RunningClassroom() { room_->keepLogs(); }
std::string RunningClassroom::start() { return room_->startOnly(); }
std::string RunningClassroom::end() { return room_->endOnly(); }
std::string RunningClassroom::overlayPen(int x, int y) { return room_->overlayPen(x, y); }
size_t RunningClassroom::strokes() const { return room_->strokeCount(); }
std::string RunningClassroom::openWritingBoard() { return room_->writingBoardOverTheBoard(); }
std::string RunningClassroom::say(const std::string& topic, const std::string& type, const std::string& data) {
  return room_->say(topic, type, data);
}
std::string RunningClassroom::pressMoreIcon(std::uint32_t colour) { return room_->pressMoreIcon(colour); }
std::string RunningClassroom::openPenDialog(testsupport::ScreenRect& dialog) { return room_->openPenDialog(dialog); }

}  // namespace e2e
