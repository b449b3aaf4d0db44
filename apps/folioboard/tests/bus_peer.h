#pragma once
// The board's bus peers in the tests: kbus-cli processes that publish a word or
// subscribe and print what they receive ("topic<TAB>type<TAB>data" lines), with
// client configurations that fit the test broker of kbusd_test_support.
#include <sys/types.h>

#include <string>
#include <vector>

namespace boardtest {

// A client configuration for the test broker with that client id.
std::string clientConfigXml(const std::string& clientId);
// Writes the text to the file; false on failure.
bool writeFile(const std::string& path, const std::string& text);
std::string readFile(const std::string& path);

// kbus-cli publish (waits for it, at most 10 s); true when it exited with 0. Each
// peer gets a configuration of its own in `folder`.
bool publish(const std::string& folder, const std::string& topic, const std::string& type,
             const std::string& json);

// A kbus-cli subscriber whose output goes to files.
class Subscriber {
 public:
    Subscriber(const std::string& folder, const std::string& outFile, const std::vector<std::string>& topics,
               bool persistent = false);
    ~Subscriber();
    // Waits until every topic is subscribed.
    bool ready(int timeoutMs = 10000);
    // The received lines so far.
    std::vector<std::string> lines() const;
    // Waits until a line equal to `line` was received.
    bool waitFor(const std::string& line, int timeoutMs = 10000) const;

 private:
    std::string out_;
    size_t topics_;
    pid_t pid_ = -1;
};

}  // namespace boardtest
