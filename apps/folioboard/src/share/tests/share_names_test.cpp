// The names the share dialog gives its files, in a program under an Arabic locale
// (Qt takes the user's locale from the environment when the application starts, and
// its date formats then write Arabic-Indic digits): the page picture it uploads and
// the QR code bitmap it announces are named with ASCII digits, as in every locale.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "apps/folioboard/src/share/masking_frame.h"
#include "apps/folioboard/src/share/share_frame.h"
#include "apps/folioboard/src/share/tests/share_test_support.h"
#include "common/http/tests/loopback_http_server.h"
#include "platform/qt/dpi_awareness.h"
#include "services/http_request_tool.h"
#include "testsupport/made_locale.h"

namespace {

// Whether every character of `text` is ASCII.
bool ascii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

TEST(ShareNamesUnderAnArabicLocale, ThePagePictureAndTheCodeAreNamedWithAsciiDigits) {
    std::string error;
    const std::string arabic = testsupport::arabicLocale(&error);
    ASSERT_FALSE(arabic.empty()) << error;
    // The user's locale, as a session under it has it, before the application starts.
    ASSERT_EQ(QCoreApplication::instance(), nullptr) << "this program's one case starts its own application";
    ::setenv("LC_ALL", arabic.c_str(), 1);
    ::setenv("LANG", arabic.c_str(), 1);
    static int argc = 1;
    static char name[] = "folioboard_share_names_test";
    static char* argv[] = {name, nullptr};
    platform::make_dpi_aware();
    QApplication app(argc, argv);
    // The locale really is Arabic for Qt: a date written in it has Arabic-Indic digits.
    ASSERT_FALSE(ascii(QDateTime::currentDateTime().toString(QStringLiteral("yyyy"))))
        << "Qt's locale is " << QLocale::system().name().toStdString();

    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));  // the dialog's files land here
    testhttp::Server server([&server](const testhttp::Request& r) {
        return sharetest::goodAnswer(r, server.port(), "https://share.example.org/s/ar");
    });
    ApiConfig config;
    config.appId = "A1";
    config.appSecret = "secret";
    config.host = "127.0.0.1";
    config.stage = "TEST";
    CHttpRequestTool tool(config, ApiTransport{"http", std::to_string(server.port())});
    {
        MaskingFrame mask;
        mask.setGeometry(0, 0, 960, 540);
        auto* frame = new ShareFrame(&mask, &tool);
        mask.setContent(frame);
        mask.showMask();
        frame->setUsageReport([](const std::string&) {});
        QString codePath;
        QObject::connect(frame, &ShareFrame::showQRcode, [&](int, const QString& path) { codePath = path; });
        frame->setThumbnails(sharetest::fakePages(1));
        frame->selectAllBox()->setCheckState(Qt::Checked);
        frame->shareButton()->click();
        ASSERT_TRUE(sharetest::pumpUntil([&] { return !codePath.isEmpty(); }, 20000));

        QString picture;
        for (const testhttp::Request& r : server.requests())
            for (const testhttp::Part& part : testhttp::parse_multipart(r))
                if (part.name == "file")
                    picture = QString::fromStdString(part.filename);
        // Year to millisecond, and year to second for the code.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{17}\\.png$")).match(picture).hasMatch())
            << "the uploaded page picture is named \"" << picture.toStdString() << "\"";
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{14}-qrcode\\.bmp$")).match(codePath).hasMatch())
            << "the code's bitmap is named \"" << codePath.toStdString() << "\"";
        EXPECT_TRUE(QFile::exists(codePath)) << codePath.toStdString();
        QFile::remove(codePath);
    }
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files), QStringList()) << "a page picture was left";
    QDir::setCurrent(previous);
}

}  // namespace
