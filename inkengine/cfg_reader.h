#pragma once
// Reader of one section of an INI-style configuration file, following
// include directives and decrypting files that start with the encrypted-file
// magic.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace inkengine {

// Layout of an encrypted configuration file: the magic, the last 28 bytes of
// the AES-256 key, one byte p (bytes to drop from the end of the plaintext),
// then the ciphertext in 16-byte ECB blocks.
constexpr char kCfgEncMagic[] = "KESTRUM_ENC\n";
constexpr size_t kCfgEncMagicLen = 12;
// The first four bytes of the AES key come from the program.
const char* cfg_program_key();

// Decrypts the bytes of an encrypted configuration file (magic included).
// Only whole blocks are decrypted; the kept length is clamped to them.
std::string cfg_decrypt(const std::string& file_bytes);

class cfg_reader {
public:
    // 0, or -1 when the file cannot be read as text or an include fails.
    int32_t open(const std::string& path, const std::string& section, const char* base_dir);
    void close();

    // Each stores the default first (get_text: not when it is null), then
    // parses a present, non-empty value. 0 when the key is present, else -1.
    int32_t get_text(const std::string& key, std::string& out, const char* def) const;
    int32_t get_int(const std::string& key, int32_t& out, int32_t def) const;
    int32_t get_float(const std::string& key, float& out, float def) const;
    int32_t get_bool(const std::string& key, bool& out, bool def) const;

    const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

private:
    const std::string* find(const std::string& key) const;
    int32_t parse_text(const std::string& text, const std::string& section);
    int32_t collect_lines(const std::string& text, std::vector<std::string>& lines, int depth,
                          std::string& failure) const;

    std::vector<std::pair<std::string, std::string>> entries_;
    std::string path_;
};

}  // namespace inkengine
