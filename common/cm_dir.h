#pragma once
// Folder enumeration in the style of POSIX directory streams.
#include <cstdint>

struct CmDirent {
  uint32_t d_ino;
  uint32_t d_off;
  uint16_t d_reclen;  // low 16 bits of the entry's size
  uint8_t d_type;     // 2 for a folder, 1 for anything else
  char d_name[261];
};

struct CmDir;

// Null (with a line on standard output) when the folder cannot be opened.
CmDir* cm_opendir(const char* path);
// Every entry, "." and ".." included; null at the end. The entry is reused by the
// next call.
CmDirent* cm_readdir(CmDir* dir);
int cm_closedir(CmDir* dir);
