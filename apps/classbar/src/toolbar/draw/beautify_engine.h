#pragma once
// The overlay's client of the ink engine: one engine instance for the process,
// one pen sample fed at a time, the engine's outline for it read back at once.
// A thin layer over the shared engine client; it never logs, it returns the
// engine's codes.
#include <cstdint>
#include <string>
#include <vector>

#include "board/canvas/ink_engine.h"

// A pen sample going in (x, y, point id, last, time) and an engine point coming
// out (x, y, width, contour end in `last`).
struct StrokeSample {
  float x = 0;
  float y = 0;
  float width = 0;
  int pointId = -1;  // (none given)
  bool last = false;
  int64_t time = 0;
};

class BeautifyEngine {
 public:
  static int initialize(const std::string& params);

  // Creates the process's instance the first time; later calls keep it (the
  // engine's pool of instances is finite). Always 0.
  int createInstance();
  // Gives the instance back to the engine (the next createInstance makes a new one);
  // the engine's code.
  int destroyInstance();
  bool hasInstance() const { return client_.hasInstance(); }
  int setParam(const std::string& key, const std::string& value);
  // Feeds one sample; appends the engine's output for it to `out`.
  int beautifyStroke(const StrokeSample& sample, bool last, std::vector<StrokeSample>& out);

  // Point ids of the stroke in progress: 0 for its first sample.
  int nextPointId = 0;

 private:
  InkEngine client_;
};
