#pragma once
// The entry point every harness defines. libFuzzer calls it in the fuzzing build;
// replay_test.cpp calls it with each file of the harness's corpus in the ordinary
// build.
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace kbusfuzz {

// True while replay_test.cpp runs a harness over its corpus (false under libFuzzer):
// harnesses then check after every input what they check only now and then while
// fuzzing.
inline bool replaying = false;

// A small deterministic generator for chunk sizes and choices derived from the input.
class Chooser {
 public:
  explicit Chooser(uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // 1..max
  size_t upTo(size_t max) { return max <= 1 ? 1 : 1 + next() % max; }

 private:
  uint32_t state_;
};

}  // namespace kbusfuzz
