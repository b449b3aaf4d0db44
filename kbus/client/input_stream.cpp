#include "kbus/client/input_stream.h"

#include "kbus/client/error_codes.h"
#include "platform/debug_sink.h"

#include <algorithm>
#include <cstring>

namespace KBUS {

KBInputStream::KBInputStream(int capacity)
    : data_(new char[static_cast<std::size_t>(capacity > 1 ? capacity : 2)]),
      capacity_(capacity > 1 ? capacity : 2) {}

int KBInputStream::storedLocked() const {
  return (write_ + capacity_ - read_) % capacity_;
}

int KBInputStream::writeSome(const char* bytes, int length) {
  std::lock_guard<std::mutex> lock(mutex_);
  int room = capacity_ - 1 - storedLocked();
  int n = std::max(0, std::min(room, length));
  int first = std::min(n, capacity_ - write_);
  std::memcpy(data_.get() + write_, bytes, static_cast<std::size_t>(first));
  if (n > first) std::memcpy(data_.get(), bytes + first, static_cast<std::size_t>(n - first));
  write_ = (write_ + n) % capacity_;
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
  int first = std::min(length, capacity_ - read_);
  std::memcpy(dest, data_.get() + read_, static_cast<std::size_t>(first));
  if (length > first) std::memcpy(dest + first, data_.get(), static_cast<std::size_t>(length - first));
  return true;
}

int KBInputStream::read(char* dest, int length) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (length < 0 || storedLocked() < length) return kReadShort;
  int first = std::min(length, capacity_ - read_);
  std::memcpy(dest, data_.get() + read_, static_cast<std::size_t>(first));
  if (length > first) std::memcpy(dest + first, data_.get(), static_cast<std::size_t>(length - first));
  read_ = (read_ + length) % capacity_;
  return kReadDone;
}

int KBInputStream::readCode(char* dest, int length) {
  return read(dest, length) == kReadDone ? KBUS_OK : KBUS_ERR_INPUT_BUFFER_READ;
}

int KBInputStream::skip(int length) {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = std::max(0, std::min(length, storedLocked()));
  read_ = (read_ + n) % capacity_;
  return n;
}

bool KBInputStream::skipToMagic(const char* magic, int length) {
  std::lock_guard<std::mutex> lock(mutex_);
  while (storedLocked() >= length) {
    bool match = true;
    for (int i = 0; i < length; ++i) {
      if (data_[static_cast<std::size_t>((read_ + i) % capacity_)] != magic[i]) {
        match = false;
        break;
      }
    }
    if (match) return true;
    read_ = (read_ + 1) % capacity_;
  }
  platform::debug_output("kbus<<<<长度不够!!!!!!!!!!!!!!!!!!\r\n");
  return false;
}

int KBInputStream::size() {
  std::lock_guard<std::mutex> lock(mutex_);
  return storedLocked();
}

int KBInputStream::freeSpace() {
  std::lock_guard<std::mutex> lock(mutex_);
  return capacity_ - 1 - storedLocked();
}

}  // namespace KBUS
