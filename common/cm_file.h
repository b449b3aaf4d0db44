#pragma once
// Paths, folders and files. Path-splitting functions accept both "\" and "/" as
// separators; every call into the file system turns "\" into "/" first.
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

// One file of a folder listing.
struct CCmFileInfo {
  std::string path;     // folder + "/" + name
  std::string name;
  std::string ext;      // as cm_file_extension gives it
  int64_t write_time;   // seconds since 1970 UTC
};

// The running program's folder with a trailing "/".
std::string cm_get_module_dir_slash();
// The running program's folder without a trailing separator.
std::string cm_get_module_dir();
// The folder above the program's folder, with a trailing "/".
std::string cm_get_module_parent_dir();

// Trailing separators removed, then cut after the last separator (kept).
std::string cm_dir_with_slash(const std::string& path);
// The part before the last separator; empty when there is none.
std::string cm_dir_of_path(const std::string& path);
// The part after the last separator, trailing separators ignored.
std::string cm_file_name_of_path(const std::string& path);
// From the last "." to the end; empty when there is none or it lies in a folder name.
std::string cm_file_extension(const std::string& path);
std::string cm_strip_extension(const std::string& path);

bool cm_file_exists(const char* path, struct stat* info = nullptr);
bool cm_is_dir(const char* path);
bool cm_is_dir(const std::string& path);
bool cm_is_file(const std::string& path);
int64_t cm_file_size(const std::string& path);  // 0 when stat fails

// 0 when the folder exists or was made, -1 on failure. A file in the way is renamed
// to <path>.bak first.
int cm_make_dir(const char* path);
// Makes every missing folder along the path; 0, or -1 for a null or overlong path,
// or the first failing cm_make_dir result.
int cm_make_dirs(const char* path);
int cm_make_parent_dirs(const char* path);
// Deletes the folder and everything in it. 0 (also when it does not exist), -1 when
// anything inside or the folder itself could not be deleted.
int cm_delete_tree(const char* path);

// The whole file; -1 (out empty) for a null path, an unreadable or empty file.
int cm_read_file(const char* path, std::string& out);
// Up to `length` bytes from `offset`, clamped to the file; the number of bytes read,
// or -1 as for cm_read_file.
int64_t cm_read_file_part(const char* path, std::string& out, int64_t offset, int64_t length);
// Makes the parent folders and writes the text as UTF-8 up to its first zero byte.
// 1 when all of it was written, 0 when not, -1 when the file cannot be opened.
int cm_write_text_file_utf8(const std::string& path, const std::string& text);
// Encoding "assic" writes all bytes unchanged; any other converts to UTF-8 and writes
// up to the first zero byte. 1, 0 or -1 as above; no folder is made.
int cm_write_text_file(const std::string& text, const char* path, const char* encoding);
// 0 when the source does not exist; otherwise nonzero on success (the destination's
// folders are made and an existing destination replaced), 0 on failure.
int cm_copy_file(const std::string& from, const std::string& to);
// Moves (renames, or copies across file systems) replacing the destination.
// 0 on success, -1 on failure; a failed move leaves the destination as it was.
int cm_move_file(const std::string& from, const std::string& to);
// 0 when the file was deleted, 1 when not.
int cm_delete_file(const std::string& path);

// Files (not sub-folders) of the folder with exactly that extension, as folder + "/" + name.
void cm_list_files_with_ext(const std::string& folder, std::vector<std::string>& out,
                            const std::string& extension);
// Files whose extension differs; every file for an empty extension.
void cm_list_files_except_ext(const std::string& folder, std::vector<std::string>& out,
                              const std::string& extension);
// Sub-folders (not "." and "..") and the files that are not hidden (leading dot).
void cm_list_folder(const std::string& folder, std::vector<CCmFileInfo>& files,
                    std::vector<std::string>& sub_folders);

// type: 1 for a file, 2 for a folder.
typedef void (*CmWalkCallback)(void* user, const char* path, int type);
// Calls back once per entry except "." and ".."; 0, or -1 when the folder cannot be opened.
int cm_walk_dir(const char* folder, void* user, CmWalkCallback callback);

// The file's digest as lower-case hexadecimal text. 0; -4 for a null argument, -7 for
// an unknown digest, -3 when the file cannot be opened, -14 when it was not read whole.
int cm_file_digest_stream(const char* digest_name, const char* path, std::string& out);
// Last write time as "%Y-%m-%d %H:%M:%S" in UTC+8; empty when the file does not exist.
std::string cm_file_time_text(const std::string& path);
// Free space of the folder's volume in whole MiB; 0 when the query fails.
uint32_t cm_disk_free_mb(const char* path);
