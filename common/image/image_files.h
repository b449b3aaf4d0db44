#pragma once
// Cropping and scaling picture files on disk (OpenCV codecs: JPEG, PNG, BMP, ...).
// The format of the target follows its file extension. A call that fails writes nothing
// (an existing target stays as it was) and no OpenCV exception leaves it.
#include <cstddef>
#include <string>
#include <vector>

namespace cm {

// Writes the rectangle [left, right) x [top, bottom) of the source picture, clipped to
// the picture, into target. The encoder parameters (pairs as for cv::imwrite, e.g.
// {cv::IMWRITE_JPEG_QUALITY, 20}) apply only when the source's pixel data is larger than
// minBytes. True only when the target was written; an unreadable source, an empty clipped
// rectangle or a failed write give false.
bool cropImage(const std::string& source, const std::string& target, int left, int top,
               int right, int bottom, const std::vector<int>& params = {},
               size_t minBytes = 0);

// Writes the source picture scaled to width x height (area interpolation) into target.
// False on an unreadable source, a size that is not positive or a failed write.
bool scaleImage(const std::string& source, const std::string& target, int width, int height);

}  // namespace cm
