#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "logging/log_io.h"
#include "platform/codepage.h"
#include "platform/paths.h"

namespace {

// Larger than the longest line, so a line always sits whole in the buffer and
// reaches the file in one append (several processes share the file).
constexpr size_t kBufferSize = 128 * 1024;

int copy_file(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    const int err = errno;
    ::close(in);
    return err;
  }
  int err = 0;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        err = errno;
        break;
      }
      done += w;
    }
    if (err) break;
  }
  ::close(in);
  if (::close(out) != 0 && !err) err = errno;
  return err;
}

// The file's size, and whether its last byte is other than a newline.
bool last_byte_open(int fd, off_t& size) {
  struct stat st;
  char last = '\n';
  if (fstat(fd, &st) != 0 || st.st_size == 0) return false;
  size = st.st_size;
  return pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n';
}

// True when the file ends inside a line that nobody is finishing: a line another
// process appends right now shows for a moment as a file without a final newline
// (the size grows a page at a time), so only an end that stays put for 50 ms
// counts. (A writer the scheduler stops in the middle of its append leaves the
// end unfinished for a while without any growth; a millisecond was too short
// on a loaded machine.) The wait ends after 250 ms at most.
bool ends_unfinished(int fd) {
  constexpr int kStillMs = 50;
  constexpr int kLongestMs = 250;
  off_t seen = 0;
  if (!last_byte_open(fd, seen)) return false;
  int still = 0;
  for (int waited = 0; waited < kLongestMs && still < kStillMs; ++waited) {
    usleep(1000);
    off_t now = 0;
    if (!last_byte_open(fd, now)) return false;
    still = now == seen ? still + 1 : 0;
    seen = now;
  }
  return true;
}

}  // namespace

Log_IO_FILE::~Log_IO_FILE() { close(); }

FILE* Log_IO_FILE::open_stream(const std::string& path, int extra_flags,
                               std::unique_ptr<char[]>& buffer) {
  // Every kind appends (O_APPEND): each write lands at the end of the file even
  // when other processes write to it too.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | extra_flags, 0644);
  if (fd < 0) return nullptr;
  FILE* stream = fdopen(fd, "a+");
  if (!stream) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return nullptr;
  }
  buffer.reset(new char[kBufferSize]);
  setvbuf(stream, buffer.get(), _IOFBF, kBufferSize);
  return stream;
}

void Log_IO_FILE::replace_stream(FILE* stream, std::unique_ptr<char[]> buffer) {
  if (stream_) fclose(stream_);
  stream_ = stream;
  buffer_ = std::move(buffer);
  pending_ = 0;
  disk_size_ = -1;
}

int Log_IO_FILE::open(const char* path, Log_Mutex* lock, int kind, int) {
  close();
  const std::string p = platform::to_slash(path ? path : "");
  // Kinds 2 and 3 start from an empty file.
  std::unique_ptr<char[]> buffer;
  FILE* stream = open_stream(p, kind == 2 || kind == 3 ? O_TRUNC : 0, buffer);
  if (!stream) return errno;
  replace_stream(stream, std::move(buffer));
  if (kind == 0 && ends_unfinished(fileno(stream))) {
    // New lines never continue an old last line.
    write("\n", 1);
  }
  lock_ = lock;
  path_ = p;
  return 0;
}

int Log_IO_FILE::close() {
  if (stream_) fclose(stream_);
  stream_ = nullptr;
  pending_ = 0;
  return 0;
}

size_t Log_IO_FILE::write(const void* bytes, size_t length) {
  if (!stream_) return 0;
  if (pending_ + length > kBufferSize) {
    fflush(stream_);
    pending_ = 0;
    disk_size_ = -1;
  }
  if (length >= kBufferSize) {
    // Too big for the buffer: one direct append.
    size_t done = 0;
    const char* p = static_cast<const char*>(bytes);
    while (done < length) {
      const ssize_t w = ::write(fileno(stream_), p + done, length - done);
      if (w < 0) {
        if (errno == EINTR) continue;
        break;
      }
      done += static_cast<size_t>(w);
    }
    disk_size_ = -1;
    return done;
  }
  // Callers hold the logger lock; the stream's own lock would only add cost.
  const size_t n = fwrite_unlocked(bytes, 1, length, stream_);
  pending_ += n;
  return n;
}

int Log_IO_FILE::write_w(const wchar_t* text) {
  if (!stream_ || !text) return 0;
  const std::string narrow = platform::wide_to_utf8(text);
  return static_cast<int>(write(narrow.data(), narrow.size()));
}

int Log_IO_FILE::puts(const char* text) {
  if (!stream_ || !text) return 0;
  return static_cast<int>(write(text, std::strlen(text)));
}

int Log_IO_FILE::truncate() {
  if (!stream_) return -1;
  fflush(stream_);
  pending_ = 0;
  disk_size_ = -1;
  return ftruncate(fileno(stream_), 0) == 0 ? 0 : -1;
}

void Log_IO_FILE::flush() {
  if (!stream_) return;
  fflush(stream_);
  pending_ = 0;
  disk_size_ = -1;
}

uint64_t Log_IO_FILE::size() {
  if (!stream_) return 0;
  // The file as it is on disk (other processes' lines included) plus what this
  // object still holds in its buffer. The disk size is read again at every flush.
  if (disk_size_ < 0) {
    struct stat st;
    disk_size_ = fstat(fileno(stream_), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
  }
  return static_cast<uint64_t>(disk_size_) + pending_;
}

int Log_IO_FILE::backup_to(const char* dest) {
  const std::string d = platform::to_slash(dest ? dest : "");
  if (stream_) {
    fflush(stream_);
    pending_ = 0;
    disk_size_ = -1;
  }
  if (strcasecmp(d.c_str(), path_.c_str()) == 0) {
    if (stream_ && ftruncate(fileno(stream_), 0) != 0) return errno;
    return 0;
  }
  if (!stream_) return copy_file(path_, d);
  // The content moves by renaming, so a line another process appends meanwhile
  // lands in the copy instead of being cut away; a fresh live file follows.
  if (::rename(path_.c_str(), d.c_str()) != 0) return errno;
  std::unique_ptr<char[]> buffer;
  FILE* fresh = open_stream(path_, 0, buffer);
  if (!fresh) return errno;
  replace_stream(fresh, std::move(buffer));
  return 0;
}

bool Log_IO_FILE::reopen_if_moved() {
  if (!stream_) return false;
  struct stat open_file;
  struct stat named;
  if (fstat(fileno(stream_), &open_file) != 0) return false;
  if (::stat(path_.c_str(), &named) == 0 && named.st_ino == open_file.st_ino &&
      named.st_dev == open_file.st_dev)
    return false;
  std::unique_ptr<char[]> buffer;
  FILE* fresh = open_stream(path_, 0, buffer);
  if (!fresh) return false;
  replace_stream(fresh, std::move(buffer));
  return true;
}
