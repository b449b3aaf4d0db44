#include "common/image/image_files.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace cm {
namespace {

std::string extensionOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot);
}

// Encodes in memory first, so that an encoder failure leaves no half-written file, then
// writes the bytes; a short write removes what was written.
bool writePicture(const std::string& target, const cv::Mat& picture,
                  const std::vector<int>& params) {
  const std::string ext = extensionOf(target);
  if (ext.empty() || picture.empty()) return false;
  std::vector<uchar> bytes;
  if (!cv::imencode(ext, picture, bytes, params) || bytes.empty()) return false;
  FILE* f = std::fopen(target.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = std::fclose(f) == 0;
  if (ok && closed) return true;
  std::remove(target.c_str());
  return false;
}

}  // namespace

bool cropImage(const std::string& source, const std::string& target, int left, int top,
               int right, int bottom, const std::vector<int>& params, size_t minBytes) {
  try {
    const cv::Mat picture = cv::imread(source, cv::IMREAD_UNCHANGED);
    if (picture.empty()) return false;
    const int x0 = std::max(left, 0);
    const int y0 = std::max(top, 0);
    const int x1 = std::min(right, picture.cols);
    const int y1 = std::min(bottom, picture.rows);
    if (x1 <= x0 || y1 <= y0) return false;
    const size_t pixelBytes = picture.total() * picture.elemSize();
    const std::vector<int> none;
    return writePicture(target, picture(cv::Rect(x0, y0, x1 - x0, y1 - y0)),
                        pixelBytes > minBytes ? params : none);
  } catch (const std::exception&) {
    return false;
  }
}

bool scaleImage(const std::string& source, const std::string& target, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  try {
    const cv::Mat picture = cv::imread(source, cv::IMREAD_UNCHANGED);
    if (picture.empty()) return false;
    cv::Mat scaled;
    cv::resize(picture, scaled, cv::Size(width, height), 0, 0, cv::INTER_AREA);
    return writePicture(target, scaled, {});
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace cm
