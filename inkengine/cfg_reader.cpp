#include "inkengine/cfg_reader.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "inkengine/text_parse.h"

namespace inkengine {

namespace {

constexpr size_t kMaxPath = 260;
constexpr size_t kMaxField = 16383;
// Include directives nest at most this deep; a cycle ends here with an error.
constexpr int kMaxIncludeDepth = 16;

bool is_absolute(const std::string& p) {
    return (!p.empty() && p[0] == '/') || p.rfind("\\\\", 0) == 0 ||
           p.find(':') != std::string::npos;
}

std::string to_slashes(std::string p) {
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

std::string folder_of(const std::string& path) {
    std::string p = to_slashes(path);
    size_t pos = p.rfind('/');
    return pos == std::string::npos ? std::string() : p.substr(0, pos + 1);
}

// base + part, or empty when longer than the path limit.
std::string join_path(const std::string& base, const std::string& part) {
    std::string b = to_slashes(base);
    if (!b.empty() && b.back() != '/') b += '/';
    std::string r = b + to_slashes(part);
    return r.size() > kMaxPath ? std::string() : r;
}

bool is_regular_file(const std::string& p) {
    struct stat st;
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool read_file(const std::string& p, std::string& out) {
    if (p.empty()) return false;
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    out = ss.str();
    return true;
}

std::string trim_chars(const std::string& s, const char* extra) {
    auto drop = [extra](char c) {
        return static_cast<unsigned char>(c) < 0x20 || (extra && std::strchr(extra, c) && c != 0);
    };
    size_t b = 0, e = s.size();
    while (b < e && drop(s[b])) ++b;
    while (e > b && drop(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool iequals(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t pos = text.find('\n', start);
        std::string line = trim_blank(text.substr(start, pos == std::string::npos ? std::string::npos
                                                                                    : pos - start));
        if (!line.empty()) lines.push_back(std::move(line));
        if (pos == std::string::npos) break;
        start = pos + 1;
    }
    return lines;
}

enum class Directive { None, Include, Malformed };

// Recognises an include directive; on success `path` holds its argument.
Directive parse_directive(const std::string& line, std::string& path) {
    if (line.size() < 3 || line.compare(0, 2, "#!") != 0) return Directive::None;
    std::string rest = trim_blank(line.substr(2));
    size_t gap = rest.find_first_of(" \t");
    if (gap == std::string::npos) return Directive::None;
    if (upper(trim_blank(rest.substr(0, gap))) != "INCLUDE") return Directive::None;
    std::string arg = trim_blank(rest.substr(gap));
    if (arg.size() < 3 || arg.front() != '"' || arg.back() != '"') return Directive::Malformed;
    path = arg.substr(1, arg.size() - 2);
    return Directive::Include;
}

}  // namespace

const char* cfg_program_key() { return "Qm7vLx2RkT9wYp4Hc8NdF3sJb6Gz1AeU"; }

std::string cfg_decrypt(const std::string& bytes) {
    if (bytes.size() < kCfgEncMagicLen + 29) return std::string();
    unsigned char key[32];
    std::memcpy(key, cfg_program_key(), 4);
    std::memcpy(key + 4, bytes.data() + kCfgEncMagicLen, 28);
    const size_t drop = static_cast<unsigned char>(bytes[kCfgEncMagicLen + 28]);
    const size_t c = bytes.size() - (kCfgEncMagicLen + 29);
    const size_t whole = c / 16 * 16;  // a trailing partial block is ignored
    std::string plain(whole, '\0');
    if (whole > 0) {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int len = 0;
        bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr, key, nullptr) == 1 &&
                  EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
                  EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(&plain[0]), &len,
                                    reinterpret_cast<const unsigned char*>(bytes.data()) +
                                        kCfgEncMagicLen + 29,
                                    static_cast<int>(whole)) == 1;
        if (ctx) EVP_CIPHER_CTX_free(ctx);
        if (!ok) return std::string();
    }
    // Keep C - p bytes, never more than were decrypted.
    size_t keep = drop > c ? whole : std::min(c - drop, whole);
    plain.resize(keep);
    return plain;
}

int32_t cfg_reader::collect_lines(const std::string& text, std::vector<std::string>& lines,
                                  int depth, std::string& failure) const {
    for (std::string& line : split_lines(text)) {
        std::string inc;
        Directive d = parse_directive(line, inc);
        if (d == Directive::None) {
            lines.push_back(std::move(line));
            continue;
        }
        std::string content;
        bool ok = d == Directive::Include && depth < kMaxIncludeDepth;
        if (ok) {
            std::string p = is_absolute(inc) ? inc : join_path(folder_of(path_), inc);
            ok = read_file(p, content);
        }
        if (!ok || collect_lines(content, lines, depth + 1, failure) != 0) {
            if (failure.empty()) failure = "read sub config file failed. " + line.substr(2);
            return -1;
        }
    }
    return 0;
}

int32_t cfg_reader::parse_text(const std::string& text, const std::string& section) {
    std::vector<std::string> lines;
    std::string failure;
    if (collect_lines(text, lines, 0, failure) != 0) {
        std::fprintf(stderr, "read config faild. %s\n", failure.c_str());
        entries_.clear();
        return -1;
    }
    std::vector<std::pair<std::string, std::string>> found;
    bool in_section = false;
    for (const std::string& line : lines) {
        if (line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            in_section = iequals(trim_chars(line.substr(1), "]"), section);
            continue;
        }
        if (!in_section) continue;
        size_t eq = line.find('=');
        std::string key, value;
        if (eq == std::string::npos) {
            key = line;
        } else {
            key = line.substr(0, std::min(eq, kMaxField));
            value = line.substr(eq + 1, kMaxField);
        }
        key = trim_blank(key);
        value = trim_blank(value);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        found.emplace_back(std::move(key), std::move(value));
    }
    entries_.clear();
    for (size_t i = 0; i < found.size(); ++i) {
        bool later = false;
        for (size_t j = i + 1; j < found.size() && !later; ++j)
            later = iequals(found[i].first, found[j].first);
        if (!later) entries_.push_back(found[i]);
    }
    return 0;
}

int32_t cfg_reader::open(const std::string& path, const std::string& section,
                         const char* base_dir) {
    std::string p = path;
    if (!is_regular_file(p) && !is_absolute(p) && base_dir) p = join_path(base_dir, p);
    path_ = p;

    struct stat st;
    if (::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<size_t>(st.st_size) > kCfgEncMagicLen) {
        std::string bytes;
        if (read_file(p, bytes) && bytes.compare(0, kCfgEncMagicLen, kCfgEncMagic) == 0) {
            std::string plain = cfg_decrypt(bytes);
            if (plain.empty()) {
                entries_.clear();
                return 0;
            }
            size_t nul = plain.find('\0');
            if (nul != std::string::npos) plain.resize(nul);
            return parse_text(plain, section);
        }
    }
    std::string text;
    if (!is_regular_file(p) || !read_file(p, text)) return -1;
    return parse_text(text, section);
}

void cfg_reader::close() {
    entries_.clear();
    path_.clear();
}

const std::string* cfg_reader::find(const std::string& key) const {
    for (const auto& e : entries_)
        if (iequals(e.first, key)) return &e.second;
    return nullptr;
}

int32_t cfg_reader::get_text(const std::string& key, std::string& out, const char* def) const {
    if (def) out = def;
    const std::string* v = find(key);
    if (!v) return -1;
    if (!v->empty()) out = trim_chars(*v, "\"");
    return 0;
}

int32_t cfg_reader::get_int(const std::string& key, int32_t& out, int32_t def) const {
    out = def;
    const std::string* v = find(key);
    if (!v) return -1;
    if (!v->empty()) out = parse_int32_auto_base(v->c_str());
    return 0;
}

int32_t cfg_reader::get_float(const std::string& key, float& out, float def) const {
    out = def;
    const std::string* v = find(key);
    if (!v) return -1;
    if (!v->empty()) {
        float f = static_cast<float>(parse_double(v->c_str()));
        if (std::isfinite(f)) out = f;  // nan and inf keep the default
    }
    return 0;
}

int32_t cfg_reader::get_bool(const std::string& key, bool& out, bool def) const {
    out = def;
    const std::string* v = find(key);
    if (!v) return -1;
    if (v->empty()) return 0;
    std::string low = *v;
    for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (low == "true")
        out = true;
    else if (low == "false" || low == "0")
        out = false;
    else
        out = parse_int32_auto_base(v->c_str()) != 0;
    return 0;
}

}  // namespace inkengine
