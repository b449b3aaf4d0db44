#pragma once
// The words the presentation add-in sends to the overlay, decoded and checked on the
// link's thread. Anything on the loopback interface can reach the listening socket, so
// every member is read with its JSON type and its range before a word is accepted: a
// refused word carries the reason and emits nothing.
//
// Ranges (what a presentation can give):
// - the page count and the current page ("pageSize", "currentIndex", "pageIndex"):
//   0..kMaxPages each, in any order: the current page is passed on as it came, also
//   beyond the count (a show's end screen follows its last page); a thumbnail's page
//   ("times"): 1..kMaxPages;
// - the show's rectangle: X11 coordinates, kMinCoordinate..kMaxCoordinate;
// - "dpix", "dpiy": 1..kMaxDpi;
// - the toolbar "height": 1 up to the height at which the overlay still fits on the
//   screen (maxToolbarHeight: 351 on a 1920x1080 screen); "fullHeight": 0..screen
//   height;
// - the thumbnail path: at most kMaxPathBytes.
#include <cstddef>
#include <string>

#include "slidehud/rect.h"

namespace slidehud {

constexpr int kMaxPages = 10000;
constexpr int kMinCoordinate = -32768;
constexpr int kMaxCoordinate = 32767;
constexpr int kMaxDpi = 960;
constexpr std::size_t kMaxPathBytes = 4096;
// A longer message is refused before it is converted or parsed.
constexpr std::size_t kMaxWordBytes = 65536;

// The largest toolbar height at which the overlay fits on a screen of this size: the
// windows are 1/78 of the height per base pixel, the strip (20 above the top, 98
// above the bottom) keeps at least one pixel of height and the two bottom corners
// (94 + 86 and 246 wide) do not meet.
int maxToolbarHeight(int screenWidth, int screenHeight);

struct AddinWord {
  enum Kind {
    Refused,  // `word` (may be empty) and `fault` say why
    NotJson,  // `fault` is the parser's message
    PresentShow,
    PresentEnd,
    ActiveGoPage,
    GenerateBase64Prev,
    PowerpntClose,
    SetSlidehudFinish,
    ResGoBackHwnd,
    ResPageCtlHwnd,
    ToolbarHeightChange,
  };
  Kind kind = Refused;
  std::string word;
  std::string fault;

  // PresentShow
  int currentIndex = 0;
  int pageSize = 0;
  RECT rect;
  double dpix = 0;
  double dpiy = 0;
  bool loginFinish = false;
  // ActiveGoPage: pageIndex; GenerateBase64Prev: page (its "times") and path
  int page = 0;
  std::string path;
  // ToolbarHeightChange
  int height = 0;
  int fullHeight = 0;
};

// Decodes one message text (already converted from UTF-8). The screen's size bounds
// the heights. Never throws.
AddinWord decodeAddinWord(const std::string& text, int screenWidth, int screenHeight);

// The log line of a refused word.
std::string refusalText(const AddinWord& word);

}  // namespace slidehud
