#pragma once
// Process-wide settings the drawing core reads and the board's shell writes:
// the user id that ink data records are written for, the prefix of the ink
// data file name, and the primary screen's size for the record header.
#include <string>

// "FFFFFFFF" stands for a logged-in user without a known id; while the text
// is empty no ink data record is written.
std::string inkDataUserId();
void setInkDataUserId(const std::string& id);

// Put in front of the ink data file name; read once, when the canvas facade is
// first used.
std::string collectorPrefix();
void setCollectorPrefix(const std::string& prefix);

struct InkScreenSize {
    int widthPx = 0;
    int heightPx = 0;
    float widthMm = 0;
    float heightMm = 0;
};

// Set by the board before the canvas facade is first used.
InkScreenSize inkDataScreen();
void setInkDataScreen(const InkScreenSize& screen);
