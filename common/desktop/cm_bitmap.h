#pragma once
// Writing an image to a .bmp file, and DPI awareness.
#include <cstdint>
#include <string>
#include <vector>

// Marker base of bitmap objects; it carries no behaviour.
class BitMap {
 public:
  virtual ~BitMap();
};

// An image in memory: `width` x `height` pixels, 0xAARRGGBB, top row first.
// A Qt image converts with cm_image_from_qimage ("common/qt/cm_qimage.h").
struct CCmImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// Bytes of one pixel row in the 24-bit file, padded to a multiple of 4.
uint32_t cm_bitmap_row_bytes(int width);

// Writes the image as an uncompressed 24-bit .bmp (54-byte header, rows bottom-up,
// each padded to 4 bytes), replacing any existing file. False when the image is
// malformed, the file cannot be created, or any write fails.
bool cm_save_bitmap_file(const CCmImage& image, const std::string& path);

// Declares the process aware of the screen's DPI, so that Qt does not scale its
// windows: the program scales itself (platform::make_dpi_aware). Call before the
// application object is made; true when Qt's scaling is off for the process.
bool cm_set_dpi_awareness();
bool cm_set_dpi_aware();
