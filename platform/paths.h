#pragma once
// Where things live: the program's folder and the user's folders, and the path
// separator rule (both "\" and "/" are accepted when splitting; "/" is written).
#include <cstddef>
#include <string>

namespace platform {

std::string to_slash(std::string path);
bool is_separator(char c);

std::string program_path();  // the running executable
std::string program_dir();   // its folder, without a trailing "/"
std::string program_name();  // its base name without extension
// Folder of the executable or shared library that holds `symbol`.
std::string module_dir(const void* symbol);

std::string appdata_dir();  // $APPDATA, else ${XDG_CONFIG_HOME:-$HOME/.config}
std::string temp_dir();     // ${TMPDIR:-/tmp}
std::string desktop_dir();  // ${XDG_DESKTOP_DIR:-$HOME/Desktop}, created when missing
std::string runtime_dir();  // ${XDG_RUNTIME_DIR:-/tmp}
// The Windows program-data folder, for a registry value naming it that is missing or
// empty: ${XDG_DATA_HOME:-$HOME/.local/share}, a folder the user may write (never one
// at the root of the file system). Not created here.
std::string program_data_dir();

// Creates the folder and its parents (0755). True when it exists afterwards.
bool make_dirs(const std::string& path);

// Reads a whole regular file of at most `maxBytes` bytes into `bytes`. Anything else
// is refused without waiting on it: the file is opened without blocking, so a FIFO
// with no writer, a device or a socket is refused at once (only a slow file system
// can still make the call wait). False with `fault` saying why ("not a regular
// file", "larger than N bytes", "cannot be opened: ENOENT", ...).
bool read_regular_file(const std::string& path, size_t maxBytes, std::string* bytes, std::string* fault);

}  // namespace platform
