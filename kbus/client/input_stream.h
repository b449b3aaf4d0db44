#pragma once
// Per-connection input ring buffer: the I/O thread appends received bytes, the frame
// detector peeks and takes frames. Every operation holds the buffer's lock. At most
// capacity - 1 bytes are stored. Memory is allocated as the stored bytes need it
// (doubling from a small start, up to the capacity), so an idle connection costs
// little however large its capacity.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace KBUS {

inline constexpr int kSessionInputCapacity = 1000000;

class KBInputStream {
 public:
  enum { kReadDone = 257, kReadShort = 258 };

  explicit KBInputStream(int capacity = kSessionInputCapacity);
  KBInputStream(const KBInputStream&) = delete;
  KBInputStream& operator=(const KBInputStream&) = delete;

  // All `length` bytes, or nothing and false when they would not fit.
  bool write(const char* bytes, int length);
  // The same as a result code: 0, or 11 (input buffer full).
  int writeCode(const char* bytes, int length);
  // As many of the bytes as fit; returns how many were stored.
  int writeSome(const char* bytes, int length);
  // 257 when `length` bytes were copied out and consumed, 258 when fewer are stored.
  int read(char* dest, int length);
  // The same as a result code: 0, or 12.
  int readCode(char* dest, int length);
  // Copies `length` bytes without consuming them; false when fewer are stored.
  bool peek(char* dest, int length);
  // Moves up to `maxBytes` stored bytes to the end of `dest` under one lock;
  // returns how many.
  int readInto(std::string& dest, int maxBytes);
  // Drops `length` bytes (at most what is stored); returns how many were dropped.
  int skip(int length);
  // Drops bytes until the stored bytes begin with `magic`; true when they do. False
  // when fewer than `length` bytes remain (they stay for the next chunk).
  bool skipToMagic(const char* magic, int length);

  int size();
  int freeSpace();  // bytes that can still be written
  int capacity() const { return capacity_; }
  int allocated();  // bytes of memory held now

 private:
  static constexpr int kInitialAlloc = 4096;
  int storedLocked() const;
  // Makes room for `more` bytes beyond those stored; the caller checked the capacity.
  void reserveLocked(int more);
  std::unique_ptr<char[]> data_;
  int alloc_ = 0;  // bytes allocated in data_; the ring wraps at alloc_
  const int capacity_;
  int read_ = 0;
  int write_ = 0;
  std::mutex mutex_;
};

}  // namespace KBUS
