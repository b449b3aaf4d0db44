#pragma once
// The thumbnail strip's pictures, read off the GUI thread. The add-in names a file per
// page, and anything on the machine can send that word: a FIFO, a device or a file on
// a slow mount must never hold up the windows. So the strip's images come from the
// image provider "thumbnail" (image://thumbnail/<serial>/<the file's path in hex>):
// Qt Quick asks it for a picture when an entry comes into view, and the reading
// threads of the loader (never the GUI thread, nor Qt Quick's own reading thread)
// read the file and decode it; Qt Quick gets the picture when it is ready.
//
// Only a regular file of at most kMaxThumbnailBytes is read, opened without
// blocking (platform::read_regular_file); a picture larger than kMaxThumbnailSide on
// a side is not decoded, and one larger than kThumbnailBox is scaled down into it.
// A refused file leaves its entry empty and writes one error line naming the page's
// file and the fault.
#include <QQuickAsyncImageProvider>
#include <QString>
#include <cstddef>
#include <string>

namespace slidehud {

constexpr std::size_t kMaxThumbnailBytes = 16u << 20;
constexpr int kMaxThumbnailSide = 4096;
constexpr int kThumbnailBox = 640;

class ThumbnailProvider : public QQuickAsyncImageProvider {
 public:
  static constexpr const char* kName = "thumbnail";

  // The image source of the file the add-in named: "image://thumbnail/<serial>/<hex>",
  // a new serial each time, so that a rewritten file loads again. The file is the path
  // as it stands, taken from the root when it is not absolute.
  static QString source(const std::string& path);
  // The file an image id (what follows "image://thumbnail/") names; empty when the id
  // is not one source() made.
  static std::string fileOf(const QString& id);

  QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;
};

}  // namespace slidehud
