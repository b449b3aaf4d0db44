#pragma once
// A minimal HTTP server on 127.0.0.1 for the upload tests: records each
// request and answers with the status and body the test set.
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class HttpStub {
 public:
    struct Request {
        std::string method;
        std::string path;
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;
    };

    HttpStub();  // listens on a free port
    ~HttpStub();

    int port() const { return port_; }
    std::string url(const std::string& path = "/upload") const;
    void answer(int status, const std::string& body = "{\"code\":0}");
    std::vector<Request> requests();
    // Waits until at least `n` requests arrived; false after the timeout.
    bool waitForRequests(std::size_t n, int timeoutMs = 5000);

 private:
    void serve();
    void handle(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    int wakeFd_[2] = {-1, -1};
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Request> requests_;
    int status_ = 200;
    std::string body_ = "{\"code\":0}";
    std::thread thread_;
};
