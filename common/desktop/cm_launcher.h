#pragma once
// Opening a document with the program registered for its extension.
//
// Programs are looked up in the registry's class root: the extension's key names a
// ProgID, and ProgID\shell\open\command holds the command whose program path is
// taken. A key's default value is the value named "@" (kCmRegDefaultValue).
// Office documents prefer the newer Office ProgIDs; images go to the image viewer;
// with the explorer flag a document without a program goes to the desktop's own
// opener (xdg-open). Processes are started through platform::process_launcher().
#include <string>

// Name under which the registry stand-in keeps a key's default (unnamed) value.
extern const char* const kCmRegDefaultValue;

enum class CmOfficeKind { Word, Excel, PowerPoint };

// Default value of a key under the class root, as UTF-8; empty when missing.
std::string cm_reg_default_value(const std::wstring& key);

// Program path of ProgID\shell\open\command, environment variables expanded;
// empty when there is none.
std::string cm_prog_id_program(const std::string& prog_id);

// The newer ProgID of the kind when it has a program, else the older one.
std::string cm_office_prog_id(CmOfficeKind kind);

// Program that opens files with this extension (dot included); empty when none.
std::string cm_program_for_extension(const std::wstring& extension);

// Puts "--play=" in front of the document argument when the program is the music
// player that takes its document that way.
void cm_music_player_args(const std::string& program, std::string& argument);

// Opens the document. Results: 0 opened; -1 path shorter than 5 bytes; -2 no
// program and the explorer flag is 0 (or null); -3 the image viewer failed to
// start; -4 the desktop opener failed to start; -5 the program failed to start.
// `program` receives the program used (see the cases above).
int cm_open_document(std::string& program, const std::string& document, const int* explorer);
