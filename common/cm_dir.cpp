#include "common/cm_dir.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/paths.h"

struct CmDir {
  DIR* stream;
  CmDirent entry;
};

CmDir* cm_opendir(const char* path) {
  if (!path) return nullptr;
  DIR* stream = ::opendir(platform::to_slash(path).c_str());
  if (!stream) {
    std::printf("FindFirstFile failed (%d)\n", errno);
    return nullptr;
  }
  CmDir* dir = new (std::nothrow) CmDir;
  if (!dir) {
    ::closedir(stream);
    std::printf("DIR memory allocate fail\n");
    return nullptr;
  }
  std::memset(&dir->entry, 0, sizeof dir->entry);
  dir->stream = stream;
  return dir;
}

CmDirent* cm_readdir(CmDir* dir) {
  if (!dir) return nullptr;
  struct dirent* e = ::readdir(dir->stream);
  if (!e) return nullptr;
  CmDirent& out = dir->entry;
  struct stat info;
  bool known = ::fstatat(::dirfd(dir->stream), e->d_name, &info, 0) == 0;
  out.d_ino = 0;
  out.d_off = 0;
  out.d_reclen = known ? static_cast<uint16_t>(info.st_size & 0xFFFF) : 0;
  bool folder = known ? S_ISDIR(info.st_mode) : e->d_type == DT_DIR;
  out.d_type = folder ? 2 : 1;
  std::snprintf(out.d_name, sizeof out.d_name, "%s", e->d_name);
  return &out;
}

int cm_closedir(CmDir* dir) {
  if (!dir) return -1;
  ::closedir(dir->stream);
  delete dir;
  return 0;
}
