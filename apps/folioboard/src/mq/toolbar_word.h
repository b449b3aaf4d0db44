#pragma once
// The board's checked reading of the classroom toolbar's words (type word
// "toolbar"): the action, its arguments and, for the tool words, the toolbar's
// pen and eraser state. Nothing here touches a window, so it runs on the bus
// thread before anything is queued to the GUI thread.
#include <string>

#include <json/value.h>

#include "apps/folioboard/src/folio_enum.h"

// The values the toolbar's pen and eraser dialogs produce (the eraser scaled by
// display densities up to about 4x); a word with a value outside is refused.
struct ToolbarRanges {
    static constexpr int kPenTypeMin = 0;  // 0 and the ink engine's brushes 1..4
    static constexpr int kPenTypeMax = 4;
    static constexpr double kThicknessMin = 1.0;
    static constexpr double kThicknessMax = 8.0;
    static constexpr int kThicknessIndexMin = 0;  // 0: none chosen yet
    static constexpr int kThicknessIndexMax = 3;
    static constexpr long long kColourMax = 0xFFFFFF;
    static constexpr int kEraserSideMin = 1;
    static constexpr int kEraserSideMax = 600;
    static constexpr int kEraserIndexMin = 0;
    static constexpr int kEraserIndexMax = 2;
    static constexpr std::size_t kDirectiveBytes = 256;
};

struct ToolbarWord {
    std::string directive;
    FolioEnum::EnumAction action = FolioEnum::ActionNone;
    bool toolWord = false;  // "select", "pen" and "eraser" carry the whole tool state
    Json::Value pen;        // board pen arguments of arg.pen: only the members sent
    Json::Value eraser;     // arg.eraser: width and height (both or neither), index
    Json::Value args;       // the action's arguments: pen for "pen", eraser for "eraser"
};

// False with the fault ("arg.pen.thickness: 500 is outside 1..8") when the word
// must be refused; `word` is then unspecified.
bool decodeToolbarWord(const Json::Value& msg, ToolbarWord* word, std::string* fault);
