#pragma once
// The first-use guide: a sheet of 6 columns by 10 rows of 720x540 frames, played row
// by row. A hand draws a rectangle on a dimmed desktop, frame by frame.
#include <QImage>
#include <QString>

namespace spotlight {

constexpr int kGuideColumns = 6;
constexpr int kGuideRows = 10;
constexpr int kGuideFrameWidth = 720;
constexpr int kGuideFrameHeight = 540;

// Frame `index` (0..59) of the sheet.
QImage guideFrame(int index);
bool writeGuideSheet(const QString& path);

}  // namespace spotlight
