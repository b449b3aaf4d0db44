// Folder listings, walks and deletion of a whole tree.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "common/cm_dir.h"
#include "common/cm_file.h"
#include "platform/paths.h"

namespace {

bool is_dot_or_dotdot(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Calls `fn` with the name and stat data of every entry except "." and "..", in the
// order the file system returns them. Entries that vanish meanwhile are skipped.
void for_each_entry(const std::string& folder,
                    const std::function<void(const char* name, const struct stat& info)>& fn) {
  std::string dir = platform::to_slash(folder);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (struct dirent* e = ::readdir(d)) {
    if (is_dot_or_dotdot(e->d_name)) continue;
    struct stat info;
    if (::fstatat(::dirfd(d), e->d_name, &info, 0) != 0) continue;
    fn(e->d_name, info);
  }
  ::closedir(d);
}

void list_files(const std::string& folder, std::vector<std::string>& out,
                const std::string& extension, bool matching) {
  for_each_entry(folder, [&](const char* name, const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return;
    bool same = cm_file_extension(name) == extension;
    if (same == matching) out.push_back(folder + "/" + name);
  });
}

}  // namespace

void cm_list_files_with_ext(const std::string& folder, std::vector<std::string>& out,
                            const std::string& extension) {
  list_files(folder, out, extension, true);
}

void cm_list_files_except_ext(const std::string& folder, std::vector<std::string>& out,
                              const std::string& extension) {
  if (extension.empty()) {
    for_each_entry(folder, [&](const char* name, const struct stat& info) {
      if (!S_ISDIR(info.st_mode)) out.push_back(folder + "/" + name);
    });
    return;
  }
  list_files(folder, out, extension, false);
}

void cm_list_folder(const std::string& folder, std::vector<CCmFileInfo>& files,
                    std::vector<std::string>& sub_folders) {
  for_each_entry(folder, [&](const char* name, const struct stat& info) {
    if (S_ISDIR(info.st_mode)) {
      sub_folders.push_back(folder + "/" + name);
    } else if (name[0] != '.') {
      files.push_back(CCmFileInfo{folder + "/" + name, name, cm_file_extension(name),
                                  static_cast<int64_t>(info.st_mtime)});
    }
  });
}

int cm_walk_dir(const char* folder, void* user, CmWalkCallback callback) {
  if (!folder) return -1;
  CmDir* dir = cm_opendir(folder);
  if (!dir) return -1;
  while (CmDirent* e = cm_readdir(dir)) {
    if (is_dot_or_dotdot(e->d_name)) continue;
    std::string path = std::string(folder) + "/" + e->d_name;
    if (callback) callback(user, path.c_str(), e->d_type);
  }
  cm_closedir(dir);
  return 0;
}

int cm_delete_tree(const char* path) {
  if (!path) return -1;
  std::string root = platform::to_slash(path);
  DIR* d = ::opendir(root.c_str());
  if (!d) return 0;  // nothing there
  int result = 0;
  while (struct dirent* e = ::readdir(d)) {
    if (is_dot_or_dotdot(e->d_name)) continue;
    std::string child = root + "/" + e->d_name;
    struct stat info;
    // lstat: a link to a folder is removed as a link, never followed.
    if (::lstat(child.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      if (cm_delete_tree(child.c_str()) != 0) result = -1;
    } else if (::unlink(child.c_str()) != 0) {
      result = -1;
    }
    if (result != 0) break;
  }
  ::closedir(d);
  if (result != 0) return -1;
  return ::rmdir(root.c_str()) == 0 ? 0 : -1;
}
