// The board's screenshot: file name from the (injected) wall clock, the
// picture without the bars, the notice as one masked text frame to a local
// listener that then sees the connection closed, no listener, and two
// pictures within one second.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include "apps/folioboard/src/toolbar/board_screenshot.h"
#include "apps/folioboard/src/toolbar/tests/toolbar_test_support.h"

namespace {

// A TCP socket bound to a free port on 127.0.0.1.
int loopbackSocket(int* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    socklen_t len = sizeof(addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    *port = ntohs(addr.sin_port);
    return fd;
}

// One WebSocket peer on 127.0.0.1: accepts one connection, answers the
// upgrade, reads one frame and then waits for the client to close.
class Listener {
 public:
    Listener() {
        fd_ = loopbackSocket(&port_);
        ::listen(fd_, 1);
        thread_ = std::thread([this] { serve(); });
    }
    ~Listener() {
        wait();
        ::close(fd_);
    }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1/").arg(port_); }
    void wait() {
        if (thread_.joinable())
            thread_.join();
    }

    std::string request, text;
    int firstByte = -1;
    bool masked = false, closed = false;

 private:
    // Reads one byte, waiting at most 5 s; false at the end of the stream or on time-out.
    bool readByte(int fd, unsigned char* byte, bool* eof = nullptr) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1)
            return false;
        const ssize_t n = ::recv(fd, byte, 1, 0);
        if (n == 0 && eof)
            *eof = true;
        return n == 1;
    }
    void serve() {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1)
            return;
        const int client = ::accept(fd_, nullptr, nullptr);
        unsigned char c;
        while (request.find("\r\n\r\n") == std::string::npos && readByte(client, &c))
            request.push_back(static_cast<char>(c));
        const std::string answer =
            "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Accept: dGhlIGFjY2VwdA==\r\n\r\n";
        ::send(client, answer.data(), answer.size(), 0);
        unsigned char head[2], mask[4];
        if (readByte(client, &head[0]) && readByte(client, &head[1])) {
            firstByte = head[0];
            masked = head[1] & 0x80;
            const int length = head[1] & 0x7f;  // the notices are short
            bool ok = true;
            for (int i = 0; masked && i < 4; ++i)
                ok = ok && readByte(client, &mask[i]);
            for (int i = 0; ok && i < length; ++i) {
                ok = readByte(client, &c);
                text.push_back(static_cast<char>(masked ? c ^ mask[i % 4] : c));
            }
        }
        bool eof = false;
        while (!eof && readByte(client, &c, &eof)) {
        }
        closed = eof;
        ::close(client);
    }

    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// A port nothing listens on.
int freePort() {
    int port = 0;
    ::close(loopbackSocket(&port));
    return port;
}

QWidget* colouredWidget(QWidget* parent, QColor colour, QRect geometry) {
    auto* w = new QWidget(parent);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setGeometry(geometry);
    return w;
}

class ScreenshotTest : public ::testing::Test {
 protected:
    void SetUp() override {
        ensureApplication();
        ASSERT_TRUE(dir.isValid());
        previousDir = QDir::currentPath();
        QDir::setCurrent(dir.path());  // the program's folder
        screenshot::setClock([] { return QDateTime(QDate(2025, 3, 3), QTime(9, 7, 5)); });
        window = colouredWidget(nullptr, Qt::red, QRect(0, 0, 400, 300));
        leftBar = colouredWidget(window, Qt::green, QRect(0, 250, 100, 50));
        rightBar = colouredWidget(window, Qt::blue, QRect(300, 250, 100, 50));
    }
    void TearDown() override {
        delete window;
        screenshot::setClock({});
        screenshot::setEndpoint(QStringLiteral("ws://127.0.0.1:12122/"));
        QDir::setCurrent(previousDir);
    }
    QString take() { return screenshot::take(window, QRect(0, 0, 400, 300), {leftBar, rightBar}); }

    QTemporaryDir dir;
    QString previousDir;
    QWidget* window = nullptr;
    QWidget* leftBar = nullptr;
    QWidget* rightBar = nullptr;
};

TEST_F(ScreenshotTest, SavesTheBoardWithoutTheBarsAndTellsTheListener) {
    Listener listener;
    screenshot::setEndpoint(listener.url());
    EXPECT_EQ(take(), "screenshots/2025-3-3-9-7-5.png");
    listener.wait();

    const QImage picture(dir.filePath("screenshots/2025-3-3-9-7-5.png"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(400, 300));
    for (QPoint p : {QPoint(50, 275), QPoint(350, 275), QPoint(200, 100)})
        EXPECT_EQ(picture.pixelColor(p), QColor(Qt::red)) << p.x() << "," << p.y();
    EXPECT_FALSE(leftBar->isHidden());
    EXPECT_FALSE(rightBar->isHidden());

    EXPECT_EQ(listener.request.rfind("GET / HTTP/1.1\r\n", 0), 0u) << listener.request;
    EXPECT_EQ(listener.firstByte, 0x81) << "one final text frame";
    EXPECT_TRUE(listener.masked);
    EXPECT_EQ(listener.text, "screenshots/2025-3-3-9-7-5.png");
    EXPECT_TRUE(listener.closed) << "the client closes its connection";
}

TEST_F(ScreenshotTest, WithoutAListenerThePictureIsStillSaved) {
    screenshot::setEndpoint(QStringLiteral("ws://127.0.0.1:%1/").arg(freePort()));
    EXPECT_EQ(take(), "screenshots/2025-3-3-9-7-5.png");
    EXPECT_TRUE(QFile::exists(dir.filePath("screenshots/2025-3-3-9-7-5.png")));
    EXPECT_FALSE(leftBar->isHidden());
    EXPECT_FALSE(rightBar->isHidden());
}

TEST_F(ScreenshotTest, TwoPicturesWithinOneSecondKeepBothFiles) {
    screenshot::setEndpoint(QStringLiteral("ws://127.0.0.1:%1/").arg(freePort()));
    EXPECT_EQ(take(), "screenshots/2025-3-3-9-7-5.png");
    Listener listener;
    screenshot::setEndpoint(listener.url());
    EXPECT_EQ(take(), "screenshots/2025-3-3-9-7-5-1.png");
    listener.wait();
    EXPECT_EQ(listener.text, "screenshots/2025-3-3-9-7-5-1.png") << "the notice names the file written";
    EXPECT_EQ(QDir(dir.filePath("screenshots")).entryList(QDir::Files).size(), 2);
}

TEST_F(ScreenshotTest, AFailedSaveSendsNoNotice) {
    QFile blocker(dir.filePath("screenshots"));  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    screenshot::setEndpoint(QStringLiteral("ws://127.0.0.1:%1/").arg(freePort()));
    EXPECT_EQ(take(), "");
    EXPECT_FALSE(leftBar->isHidden());
    EXPECT_FALSE(rightBar->isHidden());
}

TEST(ScreenshotName, HasNoLeadingZeros) {
    EXPECT_EQ(screenshot::fileName(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 0))), "2025-12-31-23-59-0.png");
}

}  // namespace
