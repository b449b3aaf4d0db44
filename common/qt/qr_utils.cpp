#include "common/qt/qr_utils.h"

#include <qrencode.h>

#include <cstring>
#include <memory>

#include <QFile>
#include <QImage>

namespace {

constexpr int kModulePixels = 8;
constexpr int kQuietModules = 4;

struct CodeDeleter {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

}  // namespace

int QRUtils::createQR(const char* text, const char* path) {
    if (!text || !*text || !path || !*path)
        return 0;
    // Eight-bit mode keeps every byte as it is (UTF-8 included); the library picks
    // the smallest version that holds the text and fails past the largest.
    std::unique_ptr<QRcode, CodeDeleter> code(
        QRcode_encodeData(static_cast<int>(std::strlen(text)), reinterpret_cast<const unsigned char*>(text), 0,
                          QR_ECLEVEL_M));
    if (!code)
        return 0;

    const int modules = code->width + 2 * kQuietModules;
    QImage image(modules * kModulePixels, modules * kModulePixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRgb black = qRgb(0, 0, 0);
    for (int y = 0; y < code->width; ++y) {
        const unsigned char* row = code->data + static_cast<size_t>(y) * code->width;
        for (int x = 0; x < code->width; ++x) {
            if (!(row[x] & 1))
                continue;
            const int left = (x + kQuietModules) * kModulePixels;
            const int top = (y + kQuietModules) * kModulePixels;
            for (int py = top; py < top + kModulePixels; ++py) {
                QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(py));
                for (int px = left; px < left + kModulePixels; ++px)
                    line[px] = black;
            }
        }
    }
    const QString file = QString::fromUtf8(path);
    if (!image.save(file, "BMP")) {
        QFile::remove(file);  // a half-written file is no code
        return 0;
    }
    return 1;
}
