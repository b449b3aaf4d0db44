#include "kbus/client/input_stream.h"

#include "kbus/client/error_codes.h"
#include "platform/debug_sink.h"

#include <algorithm>
#include <cstring>

namespace KBUS {

KBInputStream::KBInputStream(int capacity) : capacity_(capacity > 1 ? capacity : 2) {}

int KBInputStream::storedLocked() const {
  return alloc_ == 0 ? 0 : (write_ + alloc_ - read_) % alloc_;
}

void KBInputStream::reserveLocked(int more) {
  const int stored = storedLocked();
  const int needed = stored + more + 1;  // one slot always stays free
  if (needed <= alloc_) return;
  int size = std::max(alloc_, std::min(kInitialAlloc, capacity_));
  while (size < needed) size = size > capacity_ / 2 ? capacity_ : size * 2;
  std::unique_ptr<char[]> grown(new char[static_cast<std::size_t>(size)]);
  if (stored > 0) {
    const int first = std::min(stored, alloc_ - read_);
    std::memcpy(grown.get(), data_.get() + read_, static_cast<std::size_t>(first));
    std::memcpy(grown.get() + first, data_.get(), static_cast<std::size_t>(stored - first));
  }
  data_ = std::move(grown);
  alloc_ = size;
  read_ = 0;
  write_ = stored;
}

int KBInputStream::writeSome(const char* bytes, int length) {
  std::lock_guard<std::mutex> lock(mutex_);
  int room = capacity_ - 1 - storedLocked();
  int n = std::max(0, std::min(room, length));
  if (n == 0) return 0;
  reserveLocked(n);
  int first = std::min(n, alloc_ - write_);
  std::memcpy(data_.get() + write_, bytes, static_cast<std::size_t>(first));
  if (n > first) std::memcpy(data_.get(), bytes + first, static_cast<std::size_t>(n - first));
  write_ = (write_ + n) % alloc_;
  return n;
}

bool KBInputStream::write(const char* bytes, int length) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (length < 0 || storedLocked() + length >= capacity_) return false;
  }
  // Only the I/O side writes, so the room seen above is still there.
  return writeSome(bytes, length) == length;
}

int KBInputStream::writeCode(const char* bytes, int length) {
  return write(bytes, length) ? KBUS_OK : KBUS_ERR_INPUT_BUFFER_FULL;
}

bool KBInputStream::peek(char* dest, int length) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (length < 0 || storedLocked() < length) return false;
  if (length == 0) return true;
  int first = std::min(length, alloc_ - read_);
  std::memcpy(dest, data_.get() + read_, static_cast<std::size_t>(first));
  if (length > first) std::memcpy(dest + first, data_.get(), static_cast<std::size_t>(length - first));
  return true;
}

int KBInputStream::read(char* dest, int length) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (length < 0 || storedLocked() < length) return kReadShort;
  if (length == 0) return kReadDone;
  int first = std::min(length, alloc_ - read_);
  std::memcpy(dest, data_.get() + read_, static_cast<std::size_t>(first));
  if (length > first) std::memcpy(dest + first, data_.get(), static_cast<std::size_t>(length - first));
  read_ = (read_ + length) % alloc_;
  return kReadDone;
}

int KBInputStream::readCode(char* dest, int length) {
  return read(dest, length) == kReadDone ? KBUS_OK : KBUS_ERR_INPUT_BUFFER_READ;
}

int KBInputStream::readInto(std::string& dest, int maxBytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int stored = std::min(storedLocked(), std::max(0, maxBytes));
  if (stored == 0) return 0;
  const int first = std::min(stored, alloc_ - read_);
  dest.append(data_.get() + read_, static_cast<std::size_t>(first));
  dest.append(data_.get(), static_cast<std::size_t>(stored - first));
  read_ = (read_ + stored) % alloc_;
  return stored;
}

int KBInputStream::skip(int length) {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = std::max(0, std::min(length, storedLocked()));
  if (n > 0) read_ = (read_ + n) % alloc_;
  return n;
}

bool KBInputStream::skipToMagic(const char* magic, int length) {
  std::lock_guard<std::mutex> lock(mutex_);
  while (storedLocked() >= length) {
    bool match = true;
    for (int i = 0; i < length; ++i) {
      if (data_[static_cast<std::size_t>((read_ + i) % alloc_)] != magic[i]) {
        match = false;
        break;
      }
    }
    if (match) return true;
    read_ = (read_ + 1) % alloc_;
  }
  platform::debug_output("kbus<<<<长度不够!!!!!!!!!!!!!!!!!!\r\n");
  return false;
}

int KBInputStream::size() {
  std::lock_guard<std::mutex> lock(mutex_);
  return storedLocked();
}

int KBInputStream::allocated() {
  std::lock_guard<std::mutex> lock(mutex_);
  return alloc_;
}

int KBInputStream::freeSpace() {
  std::lock_guard<std::mutex> lock(mutex_);
  return capacity_ - 1 - storedLocked();
}

}  // namespace KBUS
