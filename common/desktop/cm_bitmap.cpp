#include "common/desktop/cm_bitmap.h"

#include "platform/paths.h"
#include "platform/qt/dpi_awareness.h"

#include <cstdio>

BitMap::~BitMap() = default;

namespace {

constexpr uint32_t kHeaderBytes = 14 + 40;
constexpr uint16_t kBitsPerPixel = 24;

void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

uint32_t cm_bitmap_row_bytes(int width) {
  return static_cast<uint32_t>((static_cast<uint64_t>(kBitsPerPixel) * width + 31) / 32 * 4);
}

bool cm_save_bitmap_file(const CCmImage& image, const std::string& path) {
  if (image.width < 0 || image.height < 0 ||
      image.pixels.size() != static_cast<uint64_t>(image.width) * static_cast<uint64_t>(image.height))
    return false;
  const uint64_t row_bytes = (static_cast<uint64_t>(kBitsPerPixel) * image.width + 31) / 32 * 4;
  const uint64_t image_size = row_bytes * static_cast<uint64_t>(image.height);
  // The header's size fields are 32-bit.
  if (image_size > 0xFFFFFFFFull - kHeaderBytes) return false;

  std::vector<uint8_t> header;
  header.reserve(kHeaderBytes);
  put16(header, 0x4D42);  // "BM"
  put32(header, kHeaderBytes + static_cast<uint32_t>(image_size));
  put16(header, 0);
  put16(header, 0);
  put32(header, kHeaderBytes);
  put32(header, 40);
  put32(header, static_cast<uint32_t>(image.width));
  put32(header, static_cast<uint32_t>(image.height));  // positive: bottom-up rows
  put16(header, 1);
  put16(header, kBitsPerPixel);
  put32(header, 0);                               // uncompressed
  for (int i = 0; i < 5; ++i) put32(header, 0);   // image size, resolutions, colours

  FILE* f = std::fopen(platform::to_slash(path).c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size();
  std::vector<uint8_t> row(row_bytes, 0);
  for (int y = image.height - 1; ok && y >= 0; --y) {
    const uint32_t* src = image.pixels.data() + static_cast<size_t>(y) * image.width;
    for (int x = 0; x < image.width; ++x) {
      row[3 * x + 0] = static_cast<uint8_t>(src[x]);        // blue
      row[3 * x + 1] = static_cast<uint8_t>(src[x] >> 8);   // green
      row[3 * x + 2] = static_cast<uint8_t>(src[x] >> 16);  // red
    }
    ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
  }
  // Buffered data reaches the file at fflush/fclose; a failure there (a full
  // disk) is a failed save too.
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

bool cm_set_dpi_awareness() { return platform::make_dpi_aware(); }

// There is no older, coarser way to fall back to: the same call.
bool cm_set_dpi_aware() { return platform::make_dpi_aware(); }
