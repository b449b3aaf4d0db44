#pragma once
// The scripted classroom: the broker, the home application's stand-in, the toolbar
// and the whiteboard run from the installed layout (copied into a private home) on
// the X desktop of $DISPLAY, and a teacher's session is played on them with
// synthetic input: log in, pick a pen on the toolbar, draw, undo, erase, clear,
// leave, and a start after everything was killed. Windows are found by class or
// title and buttons by what the screen shows. The end-to-end test and the
// no-display run of `./suite run` both play it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/screen_probe.h"
#include "testsupport/x_session.h"

namespace e2e {

struct StepReport {
  int number = 0;         // from 1
  std::string name;       // e.g. "started"
  std::string error;      // empty when the step passed
  std::string detail;     // what it measured, if anything
  double seconds = 0;
  std::string screenshot; // PNG of the screen after the step
};

// Starts `x` as the classroom's desktop: 1920x1080 at `dpi` (the screen's own) with
// openbox and xcompmgr; sets DISPLAY. "" or why it did not come up.
std::string startDesktop(testsupport::XSession& x, int dpi = 96);

struct ClassroomOptions {
  // The screen's DPI, as startDesktop set it: the programs scale their windows and
  // bars to it, and the steps check them against the scale rules at that DPI.
  int dpi = 96;
  // The steps to play (by name, in the script's order); empty: all of them.
  std::vector<std::string> steps;
};

// The steps' names in the script's order.
std::vector<std::string> classroomSteps();

// Plays the steps in order on a 1920x1080 desktop with a window manager (and a
// compositor), each bounded at 10 s; stops after the first failed step. A step fails
// at once when one of the programs ends without the script ending it; its error then
// ends with "(NAME ended by itself with status N)". Logs,
// the bus record and one screenshot per step go to `outDir`. `report` is called
// after each step. True when every step passed.
bool runClassroom(const std::string& outDir, const std::function<void(const StepReport&)>& report,
                  const ClassroomOptions& options = ClassroomOptions());

class Classroom;

// The suite as the first step leaves it (logged in, the whiteboard in front, the
// toolbar on screen), for measurements on the running programs; they are killed
// when the object goes unless end() ended them, and their own logs are kept under
// `outDir`/program-logs/. Each call is bounded at 10 s and
// returns "" or what went wrong.
class RunningClassroom {
 public:
  explicit RunningClassroom(const std::string& outDir);
  ~RunningClassroom();
  std::string start();
  // Opens the toolbar's pen dialog from the strip; `dialog` is its area.
  std::string openPenDialog(testsupport::ScreenRect& dialog);
  // The whiteboard goes to the desktop and the toolbar's pen is taken there, so the
  // toolbar's overlay draws; a tap at (x, y) closes the pen dialog if it opened.
  std::string overlayPen(int x, int y);
  // Opens the writing board from the strip's more dialog on the desktop, brings the
  // whiteboard back and expands the writing board over it.
  std::string openWritingBoard();
  // Opens the strip's more dialog and taps its icon drawn in `colour`.
  std::string pressMoreIcon(std::uint32_t colour);
  // Publishes `data` with the type word on `topic`, as a program of its own would.
  std::string say(const std::string& topic, const std::string& type, const std::string& data);
  // How many strokes the whiteboard has reported so far.
  size_t strokes() const;
  // The user leaves, the rest get SIGTERM: "" when all ended with 0.
  std::string end();

 private:
  std::unique_ptr<Classroom> room_;
};

}  // namespace e2e
