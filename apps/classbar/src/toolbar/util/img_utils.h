#pragma once
// The toolbar's picture-file operations, on Qt's image readers and writers (the
// codecs Qt already loads; no further image library is mapped into the process).
// The format written follows the destination's extension. A failure writes nothing.
#include <string>
#include <vector>

class CImgUtils {
 public:
  // Write parameters are (id, value) pairs; the ids are those of the common image
  // writers' parameter lists, so lists written for them read the same here.
  static constexpr int kJpegQuality = 1;  // 0 to 100
  static constexpr int kPngCompression = 16;  // 0 to 9

  virtual ~CImgUtils();

  // Reads the source as a colour picture and writes it with the write parameters
  // (e.g. {kJpegQuality, 20}; other ids are ignored). True only when the destination
  // was written; an unreadable source leaves the destination untouched.
  static bool Reencode(const std::string& dest, const std::string& source,
                       const std::vector<int>& params);
  // Writes the source again as JPEG of the given quality (0 to 100).
  static void SaveWithQuality(const std::string& source, const std::string& dest, int quality);
  // Writes the source scaled to width x height (area averaging when it shrinks).
  static void Resize(const std::string& source, const std::string& dest, int width, int height);
  // Writes the rectangle [left, right) x [top, bottom) of the source, clipped to the
  // picture; an empty rectangle writes nothing.
  static void Crop(const std::string& source, const std::string& dest, int left, int top,
                   int right, int bottom);
};
