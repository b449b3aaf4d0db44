#pragma once
// Cropping and scaling picture files on disk, on Qt's image readers and writers (JPEG,
// PNG, BMP, ...: the codecs a Qt program loads anyway, so that no further image library
// is mapped into the process at its start). The format of the target follows its file
// extension. A call that fails writes nothing (an existing target stays as it was).
#include <QImage>

#include <cstddef>
#include <string>
#include <vector>

namespace cm {

// Encoder parameter ids, the same numbers as OpenCV's picture writers use, so that a
// list written for those reads the same here; other ids are ignored.
inline constexpr int kJpegQuality = 1;      // 0 to 100 (95 when not given)
inline constexpr int kPngCompression = 16;  // 0 to 9 (1 when not given)

// Writes the rectangle [left, right) x [top, bottom) of the source picture, clipped to
// the picture, into target. The encoder parameters (id, value pairs, e.g.
// {kJpegQuality, 20}) apply only when the source's pixel data (one byte per grey,
// three per colour, four per colour and alpha pixel) is larger than minBytes. True only when the target was written; an unreadable source, an empty clipped
// rectangle or a failed write give false.
bool cropImage(const std::string& source, const std::string& target, int left, int top,
               int right, int bottom, const std::vector<int>& params = {},
               size_t minBytes = 0);

// The same cut out of a picture in memory; a null picture gives false.
bool cropPicture(const QImage& picture, const std::string& target, int left, int top, int right,
                 int bottom, const std::vector<int>& params = {}, size_t minBytes = 0);

// Writes the picture into target in the format of its extension, with the encoder
// parameters (as above). Encoded in memory first, then the target is replaced whole.
bool writePicture(const std::string& target, const QImage& picture, const std::vector<int>& params);

// Writes the source picture scaled to width x height (smooth: area averaging when it
// shrinks) into target.
// False on an unreadable source, a size that is not positive or a failed write.
bool scaleImage(const std::string& source, const std::string& target, int width, int height);

}  // namespace cm
