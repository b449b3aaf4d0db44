#pragma once
// Tells the presentation add-in to create, show and hide its slide-show buttons
// (topic "pptbar-bussiness-0"). The words are sent on the caller's thread, in the
// order of the calls, so a quick show-hide-show ends shown.
#include <cstdint>

class PptWndController {
 public:
  // The buttons are created over the overlay's drawing window (its native id).
  void createWindows(std::uint64_t drawWindowId);
  void showWindows(bool show);
};
