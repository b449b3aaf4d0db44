#include "apps/classbar/src/toolbar/util/img_utils.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <exception>

#include "common/image/image_files.h"

CImgUtils::~CImgUtils() = default;

bool CImgUtils::Reencode(const std::string& dest, const std::string& source,
                         const std::vector<int>& params) {
  try {
    const cv::Mat picture = cv::imread(source, cv::IMREAD_COLOR);
    if (picture.empty()) return false;
    return cv::imwrite(dest, picture, params);
  } catch (const std::exception&) {
    return false;
  }
}

void CImgUtils::SaveWithQuality(const std::string& source, const std::string& dest, int quality) {
  Reencode(dest, source, {cv::IMWRITE_JPEG_QUALITY, quality});
}

void CImgUtils::Resize(const std::string& source, const std::string& dest, int width, int height) {
  cm::scaleImage(source, dest, width, height);
}

void CImgUtils::Crop(const std::string& source, const std::string& dest, int left, int top,
                     int right, int bottom) {
  cm::cropImage(source, dest, left, top, right, bottom);
}
