#pragma once
// A moment in local time, taken when the object is made.
#include <cstdint>
#include <ctime>
#include <string>

namespace spotlight {

class Object {
 public:
  virtual ~Object() = default;
  virtual bool equals(const Object& other) const = 0;
  // 0 equal, 1 this one is later, -1 earlier.
  virtual int compare(const Object& other) const = 0;
  virtual std::string toString() const = 0;
};

class DateTime : public Object {
 public:
  DateTime();
  explicit DateTime(std::int64_t seconds);

  std::int64_t value() const { return time_; }
  // strftime of the local time (at most 255 bytes).
  std::string format(const char* pattern) const;

  bool equals(const Object& other) const override;
  int compare(const Object& other) const override;
  std::string toString() const override { return format("%Y-%m-%d %H:%M:%S"); }

 private:
  std::int64_t time_;
  std::tm local_{};
};

}  // namespace spotlight
