#include "board/canvas/ink_data_settings.h"

#include <mutex>

namespace {

std::mutex g_mutex;
std::string g_userId;
std::string g_prefix;
InkScreenSize g_screen;

}  // namespace

std::string inkDataUserId() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_userId;
}

void setInkDataUserId(const std::string& id) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_userId = id;
}

std::string collectorPrefix() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_prefix;
}

void setCollectorPrefix(const std::string& prefix) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_prefix = prefix;
}

InkScreenSize inkDataScreen() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_screen;
}

void setInkDataScreen(const InkScreenSize& screen) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_screen = screen;
}
