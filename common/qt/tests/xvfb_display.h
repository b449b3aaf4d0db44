#pragma once
// A private X server for the tests of one program: Xvfb on a display number it
// picks itself (-displayfd), started before the tests and stopped after them.
#include <string>

class XvfbDisplay {
 public:
  // Starts Xvfb with one screen of the given size; false when it cannot run.
  bool start(int width, int height);
  void stop();
  const std::string& display() const { return display_; }  // ":N"

  ~XvfbDisplay() { stop(); }

 private:
  int pid_ = -1;
  std::string display_;
};
