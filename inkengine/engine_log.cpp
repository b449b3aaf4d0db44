#include "inkengine/engine_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace inkengine {

namespace {
std::mutex g_mutex;
FILE* g_file = nullptr;
int g_mask = 0;

void write_line(int level, const char* tag, const char* fmt, va_list ap) {
    std::lock_guard<std::mutex> g(g_mutex);
    if (!g_file || !(g_mask & level)) return;
    char buf[65536];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    std::fprintf(g_file, "[%s] %s\n", tag, buf);
    std::fflush(g_file);
}
}  // namespace

void engine_log_open(const std::string& file, int log_level) {
    std::lock_guard<std::mutex> g(g_mutex);
    if (g_file) return;
    g_file = std::fopen(file.c_str(), "a");
    g_mask = log_level == 0 ? 14 : log_level == 1 ? 6 : 2;
}

void engine_log_release() {
    std::lock_guard<std::mutex> g(g_mutex);
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
}

bool engine_log_is_open() {
    std::lock_guard<std::mutex> g(g_mutex);
    return g_file != nullptr;
}

void elog_error(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    write_line(2, "ERR", fmt, ap);
    va_end(ap);
}
void elog_warn(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    write_line(4, "WAN", fmt, ap);
    va_end(ap);
}
void elog_info(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    write_line(8, "INF", fmt, ap);
    va_end(ap);
}

}  // namespace inkengine
