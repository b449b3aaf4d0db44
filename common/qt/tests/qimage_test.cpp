#include "common/qt/cm_qimage.h"

#include <QImage>

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(QImageBitmap, SavedFileReadsBackWithTheSamePixels) {
  char tmpl[] = "/tmp/cm_qimage_test.XXXXXX";
  const std::string folder = mkdtemp(tmpl);
  for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888,
                                      QImage::Format_RGB16}) {
    QImage source(101, 37, format);
    for (int y = 0; y < source.height(); ++y)
      for (int x = 0; x < source.width(); ++x) source.setPixel(x, y, qRgb(x * 2, y * 6, (x + y) % 256));
    const CCmImage record = cm_image_from_qimage(source);
    ASSERT_EQ(record.width, 101);
    ASSERT_EQ(record.height, 37);
    const std::string path = folder + "/shot.bmp";
    ASSERT_TRUE(cm_save_bitmap_file(record, path));
    QImage loaded;
    ASSERT_TRUE(loaded.load(QString::fromStdString(path), "BMP")) << format;
    ASSERT_EQ(loaded.size(), source.size());
    const QImage expected = source.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(loaded.convertToFormat(QImage::Format_RGB32), expected) << format;
  }
  EXPECT_EQ(cm_image_from_qimage(QImage()).pixels.size(), 0u);
  std::system(("rm -rf '" + folder + "'").c_str());
}
