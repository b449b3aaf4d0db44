#pragma once
// The JSON texts the toolbar composes itself: the pen and eraser state the boards
// follow, and the usage report for the usage collector.
#include <cstdint>
#include <string>

// The pen and eraser settings of one drawing context.
struct PenEraserState {
  int type = 4;
  double thickness = 3.0;
  int thicknessIndex = 1;
  int64_t color = 0xFFFFFF;  // 0xRRGGBB
  std::string colorWeb = "#ffffff";
  int eraserWidth = 38;
  int eraserHeight = 46;
  int eraserIndex = 1;
};

// {"directives":<word>,"arg":{\t\t"pen":{...},\t\t"eraser":{...}}} on
// "toolbar-state-persistent".
std::string toolbarStateMessage(const std::string& word, const PenEraserState& state);

// The usage report ("datacollect" on "kernelservice-bussiness0").
std::string usageEvent(const std::string& eventId, const std::string& moduleId,
                       const std::string& oid);

// Module id of the toolbar's usage reports.
inline constexpr const char* kToolbarModuleId = "00000004";
