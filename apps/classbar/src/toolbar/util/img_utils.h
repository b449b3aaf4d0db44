#pragma once
// The toolbar's picture-file operations (OpenCV). The format written follows the
// destination's extension. None of them lets an OpenCV exception out; a failure writes
// nothing.
#include <string>
#include <vector>

class CImgUtils {
 public:
  virtual ~CImgUtils();

  // Reads the source as a colour picture and writes it with the encoder parameters
  // (pairs as for cv::imwrite, e.g. {cv::IMWRITE_JPEG_QUALITY, 20}). True only when the
  // destination was written; an unreadable source leaves the destination untouched.
  static bool Reencode(const std::string& dest, const std::string& source,
                       const std::vector<int>& params);
  // Writes the source again as JPEG of the given quality (0 to 100).
  static void SaveWithQuality(const std::string& source, const std::string& dest, int quality);
  // Writes the source scaled to width x height (area interpolation).
  static void Resize(const std::string& source, const std::string& dest, int width, int height);
  // Writes the rectangle [left, right) x [top, bottom) of the source, clipped to the
  // picture; an empty rectangle writes nothing.
  static void Crop(const std::string& source, const std::string& dest, int left, int top,
                   int right, int bottom);
};
