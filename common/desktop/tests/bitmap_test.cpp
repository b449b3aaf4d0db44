#include "common/desktop/cm_bitmap.h"
#include "common/tests/temp_dir.h"

#include <QCoreApplication>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace {

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t le(const std::vector<uint8_t>& b, size_t at, int size) {
  uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}

CCmImage make_image(int w, int h) {
  CCmImage img;
  img.width = w;
  img.height = h;
  img.pixels.assign(static_cast<size_t>(w) * h, 0xFF204060u);
  img.pixels[0] = 0xFFFF0000u;                            // top-left red
  img.pixels[static_cast<size_t>(w) * (h - 1)] = 0xFF0000FFu;  // bottom-left blue
  return img;
}

}  // namespace

TEST(BitmapFile, HeaderRowsAndPaddingFollowTheFormat) {
  TempDir folder;
  struct Case {
    int width, height;
    uint32_t row_bytes, file_size;
  };
  const Case cases[] = {
      {100, 100, 300, 30054},
      {101, 7, 304, 54 + 7 * 304},  // 303 bytes of pixels, one byte of padding
      {1, 2, 4, 62},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const std::string path = folder.path() + "/shot.bmp";
    ASSERT_TRUE(cm_save_bitmap_file(make_image(c.width, c.height), path));
    const auto b = read_bytes(path);
    ASSERT_EQ(b.size(), c.file_size);
    EXPECT_EQ(cm_bitmap_row_bytes(c.width), c.row_bytes);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(le(b, 2, 4), c.file_size);
    EXPECT_EQ(le(b, 6, 4), 0u);
    EXPECT_EQ(le(b, 10, 4), 54u);
    EXPECT_EQ(le(b, 14, 4), 40u);
    EXPECT_EQ(le(b, 18, 4), static_cast<uint32_t>(c.width));
    EXPECT_EQ(le(b, 22, 4), static_cast<uint32_t>(c.height));
    EXPECT_EQ(le(b, 26, 2), 1u);
    EXPECT_EQ(le(b, 28, 2), 24u);
    for (size_t at = 30; at < 54; ++at) EXPECT_EQ(b[at], 0) << at;
    // Bottom-up rows in blue, green, red order: the first row stored is the bottom one.
    const size_t bottom = 54, top = 54 + static_cast<size_t>(c.height - 1) * c.row_bytes;
    EXPECT_EQ(le(b, bottom, 3), 0x0000FFu);
    EXPECT_EQ(le(b, top, 3), 0xFF0000u);
    if (c.width > 1) {
      EXPECT_EQ(le(b, top + 3, 3), 0x204060u);
    }
    for (uint32_t pad = 3 * c.width; pad < c.row_bytes; ++pad) EXPECT_EQ(b[top + pad], 0);
  }
}

TEST(BitmapFile, ReplacesAnExistingFile) {
  TempDir folder;
  const std::string path = folder.path() + "/shot.bmp";
  { std::ofstream(path) << std::string(100000, 'x'); }
  ASSERT_TRUE(cm_save_bitmap_file(make_image(2, 2), path));
  EXPECT_EQ(read_bytes(path).size(), 54u + 2 * 8);
}

TEST(BitmapFile, FailuresAreReported) {
  TempDir folder;
  EXPECT_FALSE(cm_save_bitmap_file(make_image(4, 4), folder.path() + "/missing/shot.bmp"));
  // The file opens but the data cannot be written: large enough to fail while
  // writing, and small enough to fail only when the buffer is flushed.
  EXPECT_FALSE(cm_save_bitmap_file(make_image(64, 64), "/dev/full"));
  EXPECT_FALSE(cm_save_bitmap_file(make_image(2, 2), "/dev/full"));
  CCmImage short_pixels = make_image(4, 4);
  short_pixels.pixels.pop_back();
  EXPECT_FALSE(cm_save_bitmap_file(short_pixels, folder.path() + "/bad.bmp"));
  CCmImage negative;
  negative.width = -1;
  EXPECT_FALSE(cm_save_bitmap_file(negative, folder.path() + "/bad.bmp"));
}

// Before the application object exists both turn Qt's scaling off (what that does to
// a program's pixels: platform/qt/tests/dpi_awareness_test.cpp).
TEST(DpiAwareness, TurnsQtsScalingOffBeforeTheApplication) {
  EXPECT_TRUE(cm_set_dpi_awareness());
  EXPECT_TRUE(cm_set_dpi_aware());
  EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_DisableHighDpiScaling));
}
