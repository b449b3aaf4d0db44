#include "platform/qt/shown_region.h"

#include <utility>

namespace platform {

std::vector<ShapeRect> shown_region(const QImage& picture, int min_alpha, QPoint offset) {
  std::vector<ShapeRect> rects;
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  std::vector<std::pair<int, int>> previous, runs;
  std::vector<std::size_t> previousRects;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    runs.clear();
    for (int x = 0; x < image.width();) {
      if (qAlpha(row[x]) < min_alpha) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < image.width() && qAlpha(row[x]) >= min_alpha) ++x;
      runs.emplace_back(start, x);
    }
    if (!runs.empty() && runs == previous) {
      for (std::size_t i : previousRects) ++rects[i].height;
      continue;
    }
    previousRects.clear();
    for (const auto& run : runs) {
      previousRects.push_back(rects.size());
      rects.push_back({offset.x() + run.first, offset.y() + y, run.second - run.first, 1});
    }
    previous.swap(runs);
  }
  return rects;
}

}  // namespace platform
