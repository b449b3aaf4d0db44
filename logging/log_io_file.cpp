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

}  // namespace

Log_IO_FILE::~Log_IO_FILE() { close(); }

int Log_IO_FILE::open(const char* path, Log_Mutex* lock, int kind, int) {
  const std::string p = platform::to_slash(path ? path : "");
  // Every kind appends (O_APPEND): each write lands at the end of the file even
  // when other processes write to it too. Kinds 2 and 3 start from an empty file.
  int flags = O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC;
  if (kind == 2 || kind == 3) flags |= O_TRUNC;
  const int fd = ::open(p.c_str(), flags, 0644);
  if (fd < 0) return errno;
  FILE* stream = fdopen(fd, "a+");
  if (!stream) {
    const int err = errno;
    ::close(fd);
    return err;
  }
  buffer_.reset(new char[kBufferSize]);
  setvbuf(stream, buffer_.get(), _IOFBF, kBufferSize);
  stream_ = stream;
  pending_ = 0;
  disk_size_ = -1;
  if (kind == 0) {
    // New lines never continue an old last line.
    struct stat st;
    char last = '\n';
    if (fstat(fd, &st) == 0 && st.st_size > 0 && pread(fd, &last, 1, st.st_size - 1) == 1 &&
        last != '\n')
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
  const size_t n = fwrite(bytes, 1, length, stream_);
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
  if (strcasecmp(d.c_str(), path_.c_str()) != 0) {
    const int err = copy_file(path_, d);
    if (err) return err;
  }
  if (stream_) {
    rewind(stream_);
    if (ftruncate(fileno(stream_), 0) != 0) return errno;
  }
  return 0;
}
