#include "apps/classbar/src/toolbar/util/img_utils.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

namespace {

// The source as a colour picture (no alpha), or a null image.
QImage readColour(const std::string& source) {
  QImage picture(QString::fromLocal8Bit(source.c_str()));
  if (picture.isNull()) return picture;
  return picture.convertToFormat(QImage::Format_RGB888);
}

// Encodes in memory first, so that an encoder failure leaves no half-written file,
// then replaces the destination whole.
bool writePicture(const std::string& dest, const QImage& picture, const std::vector<int>& params) {
  const QString path = QString::fromLocal8Bit(dest.c_str());
  const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
  if (picture.isNull() || format.isEmpty()) return false;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  for (size_t i = 0; i + 1 < params.size(); i += 2) {
    if (params[i] == CImgUtils::kJpegQuality && (format == "jpg" || format == "jpeg"))
      writer.setQuality(qBound(0, params[i + 1], 100));
    else if (params[i] == CImgUtils::kPngCompression && format == "png")
      writer.setCompression(qBound(0, params[i + 1], 9));
  }
  if (!writer.write(picture) || bytes.isEmpty()) return false;
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace

CImgUtils::~CImgUtils() = default;

bool CImgUtils::Reencode(const std::string& dest, const std::string& source,
                         const std::vector<int>& params) {
  return writePicture(dest, readColour(source), params);
}

void CImgUtils::SaveWithQuality(const std::string& source, const std::string& dest, int quality) {
  Reencode(dest, source, {kJpegQuality, quality});
}

void CImgUtils::Resize(const std::string& source, const std::string& dest, int width, int height) {
  if (width <= 0 || height <= 0) return;
  const QImage picture = readColour(source);
  if (picture.isNull()) return;
  writePicture(dest, picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), {});
}

void CImgUtils::Crop(const std::string& source, const std::string& dest, int left, int top,
                     int right, int bottom) {
  if (right <= left || bottom <= top) return;
  const QImage picture = readColour(source);
  const QRect area = QRect(left, top, right - left, bottom - top).intersected(picture.rect());
  if (picture.isNull() || area.isEmpty()) return;
  writePicture(dest, picture.copy(area), {});
}
