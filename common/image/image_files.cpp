#include "common/image/image_files.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>

#include "platform/qt/large_image.h"

namespace cm {
namespace {

QString pathOf(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// The picture as stored: colour, grey or with alpha; a null image when unreadable. A
// screen-size one is read into memory on large pages where the kernel allows (see
// platform/qt/large_image.h): the focus tool cuts from its 8 MB capture at a tap.
QImage readPicture(const std::string& source) {
  QImageReader reader(pathOf(source));
  reader.setAutoTransform(false);
  QImage picture;
  if (reader.size().isValid() && reader.imageFormat() != QImage::Format_Invalid)
    picture = platform::large_image(reader.size(), reader.imageFormat());
  return reader.read(&picture) ? picture : QImage();
}

// The bytes of the picture's pixels as stored: one per grey pixel, three per colour
// pixel, four with alpha.
size_t pixelBytes(const QImage& picture) {
  const size_t channels = picture.isGrayscale() && !picture.hasAlphaChannel() ? 1
                          : picture.hasAlphaChannel()                          ? 4
                                                                               : 3;
  return static_cast<size_t>(picture.width()) * static_cast<size_t>(picture.height()) * channels;
}

}  // namespace

// Encodes in memory first, so that an encoder failure leaves no half-written file, then
// replaces the target whole. The writers' defaults are those the files were always
// written with: JPEG quality 95, PNG compression 1.
bool writePicture(const std::string& target, const QImage& picture, const std::vector<int>& params) {
  const QString path = pathOf(target);
  const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
  if (picture.isNull() || format.isEmpty()) return false;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  const bool jpeg = format == "jpg" || format == "jpeg";
  if (jpeg) writer.setQuality(95);
  if (format == "png") writer.setCompression(1);
  for (size_t i = 0; i + 1 < params.size(); i += 2) {
    if (params[i] == kJpegQuality && jpeg) writer.setQuality(std::clamp(params[i + 1], 0, 100));
    else if (params[i] == kPngCompression && format == "png") writer.setCompression(std::clamp(params[i + 1], 0, 9));
  }
  if (!writer.write(picture) || bytes.isEmpty()) return false;
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool cropImage(const std::string& source, const std::string& target, int left, int top,
               int right, int bottom, const std::vector<int>& params, size_t minBytes) {
  return cropPicture(readPicture(source), target, left, top, right, bottom, params, minBytes);
}

bool cropPicture(const QImage& picture, const std::string& target, int left, int top, int right,
                 int bottom, const std::vector<int>& params, size_t minBytes) {
  if (picture.isNull()) return false;
  const int x0 = std::max(left, 0);
  const int y0 = std::max(top, 0);
  const int x1 = std::min(right, picture.width());
  const int y1 = std::min(bottom, picture.height());
  if (x1 <= x0 || y1 <= y0) return false;
  const std::vector<int> none;
  return writePicture(target, picture.copy(x0, y0, x1 - x0, y1 - y0),
                      pixelBytes(picture) > minBytes ? params : none);
}

bool scaleImage(const std::string& source, const std::string& target, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  const QImage picture = readPicture(source);
  if (picture.isNull()) return false;
  return writePicture(target, picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                      {});
}

}  // namespace cm
