#pragma once
// File dialogs: open one image, open several files, choose a folder.
//
// The open dialogs sit in the bottom-left corner of the primary screen and stay
// above other windows, in reach of a teacher standing at a large classroom
// display. Paths come back as UTF-8. A QApplication must exist; without one the
// dialogs answer as if cancelled.
#include <string>
#include <vector>

class QWidget;

// Moves a dialog to x = left edge and y = primary screen height - dialog height
// (its frame included), keeping its size.
void cm_place_dialog(QWidget* dialog);

// Makes the dialog top-most and places it with cm_place_dialog whenever it is shown.
// Call before showing it.
void cm_dialog_hook(QWidget* dialog);

// The chosen image file, or "" when cancelled.
std::string cm_open_image_dialog();

// Appends the full path of every chosen file to `out`; nothing when cancelled.
// `initial_folder` may be null. `filter` is a list of description and pattern
// texts, each ended by a zero character, the list ended by an empty text
// (L"Text\0*.txt;*.log\0All\0*.*\0"); null shows all files.
void cm_open_files_dialog(QWidget* owner, const wchar_t* initial_folder, const wchar_t* filter,
                          std::vector<std::string>& out);

// The chosen folder, or "" when cancelled.
std::string cm_browse_folder_dialog();
