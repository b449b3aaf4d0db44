// QR code bitmaps read back with zbarimg: the exact text or no file at all.
#include <gtest/gtest.h>

#include <string>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "common/qt/qr_utils.h"
#include "testsupport/qr_decode.h"

namespace {

struct Case {
    const char* name;
    std::string text;
    bool inMissingFolder;
    int expected;
};

TEST(CreateQr, WritesADecodableCodeOrNoFile) {
    const std::string link100 = "https://share.example.org/s/" + std::string(72, 'a');
    ASSERT_EQ(link100.size(), 100u);
    const Case cases[] = {
        {"a 100-character link", link100, false, 1},
        {"CJK text, quotes and &", "https://example.org/分享?name=\"板书\"&page=1&x='y'", false, 1},
        {"the longest text level M holds", std::string(2331, 'x'), false, 1},
        {"an empty text", "", false, 0},
        {"3,000 characters", std::string(3000, 'x'), false, 0},
        {"a path in a missing folder", "https://example.org/", true, 0},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.inMissingFolder ? dir.filePath("missing/code.bmp")
                                               : dir.filePath(QString("code-%1.bmp").arg(n++));
        EXPECT_EQ(QRUtils::createQR(c.text.c_str(), path.toUtf8().constData()), c.expected);
        if (c.expected != 1) {
            EXPECT_FALSE(QFile::exists(path));
            continue;
        }
        QImage image(path, "BMP");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), image.height());
        EXPECT_EQ(image.width() % 8, 0) << "8-pixel modules";
        EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255)) << "a quiet zone";
        EXPECT_EQ(image.pixel(32, 32), qRgb(0, 0, 0)) << "the finder pattern starts after 4 modules";
        EXPECT_EQ(image.pixel(31, 31), qRgb(255, 255, 255));
        std::string decoded, error;
        ASSERT_TRUE(testsupport::decodeQr(path.toStdString(), decoded, &error)) << error;
        EXPECT_EQ(decoded, c.text);
    }
    EXPECT_EQ(QRUtils::createQR(nullptr, dir.filePath("null.bmp").toUtf8().constData()), 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

}  // namespace
