#pragma once
// What the share tests and the share benchmark have in common: the Qt event loop
// turned while waiting, a stand-in of the resource and share services, and plain
// pages to offer.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QColor>
#include <QCoreApplication>
#include <QPixmap>

#include "board/scene/page_manager.h"
#include "common/http/tests/loopback_http_server.h"

namespace sharetest {

// Turns the event loop until `done` or the time is up; the last result of `done`.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
inline void pumpFor(int ms) { pumpUntil([] { return false; }, ms); }

inline const std::string kPreparePath = "/nextroom/resourceServer/resource/upload/prepare?extension=png";
inline const std::string kSharePath = "/nextroom/share/shareFile";

// The services answering well: a ticket for uploads to "/upload" on the same server,
// the uploaded file at `fileUrl`, the share's link `link`.
inline testhttp::Response goodAnswer(const testhttp::Request& r, int port, const std::string& link,
                                     const std::string& fileUrl = "https://files.example.org/p.png") {
    testhttp::Response out;
    if (r.target == kPreparePath)
        out.body = R"({"code":200,"data":{"uploads":[{"host":"http://127.0.0.1:)" + std::to_string(port) +
                   R"(/upload","params":{"appKey":"K1","token":"T1","contextId":"C1","expires":"E1"}}]}})";
    else if (r.target == "/upload")
        out.body = R"({"status":2,"url":")" + fileUrl + R"("})";
    else if (r.target == kSharePath)
        out.body = R"({"success":1,"data":")" + link + R"("})";
    else
        out.status = 404, out.reason = "Not Found";
    return out;
}

// A page of the grid tests: a plain picture, its number known.
class FakePage : public ThumbailItemInterface {
 public:
    explicit FakePage(int number) { pageNumber = number; }
    QPixmap smallPixmap() override { return picture(192, 108); }
    QPixmap largePixmap() override { return picture(48, 27); }

 private:
    QPixmap picture(int w, int h) const {
        QPixmap p(w, h);
        p.fill(QColor::fromHsv(pageNumber * 7 % 360, 200, 200));
        return p;
    }
};

inline std::vector<std::unique_ptr<ThumbailItemInterface>> fakePages(int count) {
    std::vector<std::unique_ptr<ThumbailItemInterface>> pages;
    for (int i = 1; i <= count; ++i)
        pages.push_back(std::make_unique<FakePage>(i));
    return pages;
}

}  // namespace sharetest
