#include "apps/classbar/src/toolbar/util/img_utils.h"

#include <QImage>
#include <QRect>

#include "common/image/image_files.h"

namespace {

// The source as a colour picture (no alpha), or a null image.
QImage readColour(const std::string& source) {
  QImage picture(QString::fromLocal8Bit(source.c_str()));
  if (picture.isNull()) return picture;
  return picture.convertToFormat(QImage::Format_RGB888);
}

// The pictures go through the common writer, whose parameter ids are this class's.
static_assert(CImgUtils::kJpegQuality == cm::kJpegQuality && CImgUtils::kPngCompression == cm::kPngCompression);

}  // namespace

CImgUtils::~CImgUtils() = default;

bool CImgUtils::Reencode(const std::string& dest, const std::string& source,
                         const std::vector<int>& params) {
  return cm::writePicture(dest, readColour(source), params);
}

void CImgUtils::SaveWithQuality(const std::string& source, const std::string& dest, int quality) {
  Reencode(dest, source, {kJpegQuality, quality});
}

void CImgUtils::Resize(const std::string& source, const std::string& dest, int width, int height) {
  if (width <= 0 || height <= 0) return;
  const QImage picture = readColour(source);
  if (picture.isNull()) return;
  cm::writePicture(dest, picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), {});
}

void CImgUtils::Crop(const std::string& source, const std::string& dest, int left, int top,
                     int right, int bottom) {
  if (right <= left || bottom <= top) return;
  const QImage picture = readColour(source);
  const QRect area = QRect(left, top, right - left, bottom - top).intersected(picture.rect());
  if (picture.isNull() || area.isEmpty()) return;
  cm::writePicture(dest, picture.copy(area), {});
}
