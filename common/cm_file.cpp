// Existence tests, folder creation, whole-file reading and writing, copy, move and
// delete, file digests, file times and free space.
#include "common/cm_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <algorithm>
#include <cstdint>

#include "common/cm_codepage.h"
#include "common/cm_crypto.h"
#include "platform/paths.h"

namespace {

std::string fs_path(const char* path) { return platform::to_slash(path ? path : ""); }

// Closes the stream; true when everything written reached the file.
bool close_ok(FILE* f) { return std::fclose(f) == 0; }

int write_bytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return -1;
  size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
  bool closed = close_ok(f);
  return written == bytes.size() && closed ? 1 : 0;
}

// Copies into a temporary file beside the destination, then renames it over the
// destination: a failed copy never leaves a half-written or truncated destination.
bool copy_contents(const std::string& from, const std::string& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat info;
  if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(in);
    return false;
  }
  std::string temp = to + ".cmcopy-" + std::to_string(::getpid());
  int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, info.st_mode & 07777);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  ::close(in);
  if (::close(out) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), to.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace

bool cm_file_exists(const char* path, struct stat* info) {
  if (!path) return false;
  struct stat local;
  return ::stat(fs_path(path).c_str(), info ? info : &local) == 0;
}

bool cm_is_dir(const char* path) {
  struct stat info;
  return cm_file_exists(path, &info) && S_ISDIR(info.st_mode);
}

bool cm_is_dir(const std::string& path) { return cm_is_dir(path.c_str()); }

bool cm_is_file(const std::string& path) {
  struct stat info;
  return cm_file_exists(path.c_str(), &info) && S_ISREG(info.st_mode);
}

int64_t cm_file_size(const std::string& path) {
  struct stat info;
  return cm_file_exists(path.c_str(), &info) ? static_cast<int64_t>(info.st_size) : 0;
}

int cm_make_dir(const char* path) {
  if (!path || !*path) return -1;
  std::string p = fs_path(path);
  struct stat info;
  if (::stat(p.c_str(), &info) != 0) return ::mkdir(p.c_str(), 0755) == 0 ? 0 : -1;
  if (S_ISDIR(info.st_mode)) return 0;
  // A file is in the way: move it aside to <path>.bak, never over an existing one.
  std::string bak = p + ".bak";
  if (::renameat2(AT_FDCWD, p.c_str(), AT_FDCWD, bak.c_str(), RENAME_NOREPLACE) != 0) return -1;
  return ::mkdir(p.c_str(), 0755) == 0 ? 0 : -1;
}

int cm_make_dirs(const char* path) {
  if (!path) return -1;
  std::string p = fs_path(path);
  if (p.size() >= PATH_MAX) return -1;
  std::string built = !p.empty() && p[0] == '/' ? "/" : "";
  size_t start = 0;
  while (start <= p.size()) {
    size_t sep = p.find('/', start);
    size_t end = sep == std::string::npos ? p.size() : sep;
    if (end > start) {
      built.append(p, start, end - start);
      int r = cm_make_dir(built.c_str());
      if (r != 0) return r;
      built += '/';
    }
    if (sep == std::string::npos) break;
    start = sep + 1;
  }
  return 0;
}

int cm_make_parent_dirs(const char* path) {
  if (!path) return -1;
  std::string dir = cm_dir_of_path(path);
  if (dir.empty()) return 0;
  return cm_make_dirs(dir.c_str());
}

int cm_read_file(const char* path, std::string& out) {
  out.clear();
  return path ? static_cast<int>(cm_read_file_part(path, out, 0, INT64_MAX) > 0 ? 0 : -1) : -1;
}

int64_t cm_read_file_part(const char* path, std::string& out, int64_t offset, int64_t length) {
  out.clear();
  if (!path) return -1;
  FILE* f = std::fopen(fs_path(path).c_str(), "rb");
  if (!f) return -1;
  struct stat info;
  if (::fstat(fileno(f), &info) != 0 || info.st_size <= 0) {
    std::fclose(f);
    return -1;
  }
  int64_t size = info.st_size;
  if (offset < 0) offset = 0;
  if (offset > size) offset = size;
  if (length < 0) length = 0;
  if (length > size - offset) length = size - offset;
  out.resize(static_cast<size_t>(length));
  size_t got = 0;
  if (length > 0 && ::fseeko(f, offset, SEEK_SET) == 0)
    got = std::fread(&out[0], 1, static_cast<size_t>(length), f);
  out.resize(got);
  std::fclose(f);
  return static_cast<int64_t>(got);
}

int cm_write_text_file_utf8(const std::string& path, const std::string& text) {
  cm_make_parent_dirs(path.c_str());
  return write_bytes(fs_path(path.c_str()), cm_ansi_to_utf8(text));
}

int cm_write_text_file(const std::string& text, const char* path, const char* encoding) {
  if (!path) return -1;
  bool raw = encoding && std::string(encoding) == "assic";
  return write_bytes(fs_path(path), raw ? text : cm_ansi_to_utf8(text));
}

int cm_copy_file(const std::string& from, const std::string& to) {
  std::string src = fs_path(from.c_str()), dst = fs_path(to.c_str());
  struct stat a, b;
  if (::stat(src.c_str(), &a) != 0) return 0;
  // Copying a file onto itself would truncate it.
  if (::stat(dst.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino) return 0;
  cm_make_parent_dirs(dst.c_str());
  return copy_contents(src, dst) ? 1 : 0;
}

int cm_move_file(const std::string& from, const std::string& to) {
  std::string src = fs_path(from.c_str()), dst = fs_path(to.c_str());
  if (std::rename(src.c_str(), dst.c_str()) == 0) return 0;
  if (errno != EXDEV) return -1;
  // Another file system: copy over the destination, then remove the source.
  if (!copy_contents(src, dst)) return -1;
  return ::unlink(src.c_str()) == 0 ? 0 : -1;
}

int cm_delete_file(const std::string& path) {
  return ::unlink(fs_path(path.c_str()).c_str()) == 0 ? 0 : 1;
}

int cm_file_digest_stream(const char* digest_name, const char* path, std::string& out) {
  out.clear();
  if (!digest_name || !path) return -4;
  ICmDigest* digest = cm_create_digest(digest_name);
  if (!digest) return -7;
  digest->AddRef();
  FILE* f = std::fopen(fs_path(path).c_str(), "rb");
  if (!f) {
    digest->Release();
    return -3;
  }
  int64_t size = 0;
  if (::fseeko(f, 0, SEEK_END) == 0) size = ::ftello(f);
  ::fseeko(f, 0, SEEK_SET);
  int64_t done = 0;
  char buffer[10240];
  while (done < size) {
    size_t want = static_cast<size_t>(std::min<int64_t>(sizeof buffer, size - done));
    size_t got = std::fread(buffer, 1, want, f);
    if (got == 0) break;
    digest->update(buffer, got);
    done += static_cast<int64_t>(got);
  }
  std::fclose(f);
  digest->final();
  char hex[CM_HEX_DIGEST_BUFFER] = {};
  digest->hexDigest(hex, sizeof hex);
  out = hex;
  digest->Release();
  return done == size ? 0 : -14;
}

std::string cm_file_time_text(const std::string& path) {
  struct stat info;
  if (!cm_file_exists(path.c_str(), &info)) return std::string();
  time_t china = info.st_mtime + 28800;
  struct tm parts;
  if (!gmtime_r(&china, &parts)) return std::string();
  char buffer[80];
  size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &parts);
  return std::string(buffer, n);
}

uint32_t cm_disk_free_mb(const char* path) {
  if (!path) return 0;
  struct statvfs info;
  if (::statvfs(fs_path(path).c_str(), &info) != 0) return 0;
  unsigned long long bytes =
      static_cast<unsigned long long>(info.f_bfree) * static_cast<unsigned long long>(info.f_frsize);
  return static_cast<uint32_t>(bytes / 1048576ull);
}
