#include "common/qt/cm_qimage.h"

#include <QImage>

#include <cstring>

CCmImage cm_image_from_qimage(const QImage& image) {
  CCmImage out;
  if (image.isNull()) return out;
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  out.width = argb.width();
  out.height = argb.height();
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y)
    std::memcpy(out.pixels.data() + static_cast<size_t>(y) * out.width, argb.constScanLine(y),
                static_cast<size_t>(out.width) * sizeof(uint32_t));
  return out;
}
