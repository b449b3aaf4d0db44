#pragma once
// The toolbar program's entries.
namespace platform {
class GlobalShortcut;
}

// Super+D switches to the desktop, once per press. False (logged) when the key
// cannot be taken; the toolbar runs on without it.
bool startDesktopShortcut(platform::GlobalShortcut& shortcut);

// The program: one instance only (a second start returns 0 at once, leaving no
// trace), the program folder as working folder, crash handler, application log,
// configuration, user interface, bus, then the event loop, whose result it returns.
int classbarMain(int argc, char** argv);

// Publishes the board command "clear" once through the program's bus client and
// returns: 0 when it went out, 1 when the bus did not connect within `waitMs` or
// the send failed. Uses the QApplication that exists, else makes one.
int classbarOneShotMain(int argc, char** argv);
int classbarOneShot(int argc, char** argv, const char* configPath, int waitMs);

inline constexpr const char* kToolbarInstanceLock = "Orvo_BS_ToolBar_85f238a8-7ea8-473e-80d4-2ac58d1ff229";
