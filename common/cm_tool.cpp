// cmtool: the common library's digests, text ciphers, GBK/UTF-8 conversion and folder
// listing from the command line, so their output can be compared with standard tools.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/cm_aes.h"
#include "common/cm_codepage.h"
#include "common/cm_crypto.h"
#include "common/cm_dir.h"
#include "common/cm_file.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage:\n"
               "  cmtool digest <md5|sha1|sha256|...> <file>...   (like sha256sum)\n"
               "  cmtool text-digest <name> <text>\n"
               "  cmtool encrypt des|3des <key> <text>            (hexadecimal)\n"
               "  cmtool encrypt aes <text>                       (base64)\n"
               "  cmtool encrypt rc4|rc4ex|xor <16-byte key> <text>  (hexadecimal)\n"
               "  cmtool decrypt aes <base64>\n"
               "  cmtool decrypt rc4|rc4ex|xor <16-byte key> <hexadecimal>\n"
               "  cmtool gbk2utf8 <in> <out>\n"
               "  cmtool utf82gbk <in> <out>\n"
               "  cmtool list <folder>                            (like LC_ALL=C ls -A1)\n");
  return 2;
}

ISymCipher* stream_cipher(const std::string& kind, const std::string& key) {
  const unsigned char* k = reinterpret_cast<const unsigned char*>(key.data());
  int n = static_cast<int>(key.size());
  if (kind == "rc4") return cm_create_rc4(k, n);
  if (kind == "rc4ex") return cm_create_rc4ex(k, n);
  if (kind == "xor") return cm_create_xor(k, n);
  return nullptr;
}

int run_cipher(const std::string& kind, const std::string& key, std::string data, bool encrypt) {
  ISymCipher* cipher = stream_cipher(kind, key);
  if (!cipher) {
    std::fprintf(stderr, "cmtool: unknown cipher or key not 16 bytes\n");
    return 1;
  }
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&data[0]);
  int n = static_cast<int>(data.size());
  if (encrypt)
    cipher->encrypt(bytes, n);
  else
    cipher->decrypt(bytes, n);
  cipher->Destroy();
  if (encrypt) {
    std::string hex(2 * data.size() + 1, '\0');
    cm_hex_encode(bytes, data.size(), &hex[0]);
    std::printf("%s\n", hex.c_str());
  } else {
    std::fwrite(data.data(), 1, data.size(), stdout);
    std::printf("\n");
  }
  return 0;
}

int convert_file(const char* in, const char* out, bool to_utf8) {
  std::string bytes;
  if (cm_read_file(in, bytes) != 0 && !cm_is_file(in)) {
    std::fprintf(stderr, "cmtool: cannot read %s\n", in);
    return 1;
  }
  std::string converted = to_utf8 ? cm_gbk_to_utf8(bytes) : cm_utf8_to_gbk(bytes);
  if (cm_write_text_file(converted, out, "assic") != 1) {
    std::fprintf(stderr, "cmtool: cannot write %s\n", out);
    return 1;
  }
  return 0;
}

int list_folder(const char* folder) {
  CmDir* dir = cm_opendir(folder);
  if (!dir) return 1;
  std::vector<std::string> names;
  while (CmDirent* e = cm_readdir(dir))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.push_back(e->d_name);
  cm_closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) std::printf("%s\n", name.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  cm_crypto_init();
  std::string command = argv[1];
  int result = 0;
  if (command == "digest") {
    for (int i = 3; i < argc; ++i) {
      std::string hex;
      int r = cm_file_digest_stream(argv[2], argv[i], hex);
      if (r != 0) {
        std::fprintf(stderr, "cmtool: %s: error %d\n", argv[i], r);
        result = 1;
        continue;
      }
      std::printf("%s  %s\n", hex.c_str(), argv[i]);
    }
  } else if (command == "text-digest" && argc == 4) {
    std::string hex;
    result = cm_text_digest(hex, argv[3], argv[2]) == 0 ? 0 : 1;
    if (result == 0) std::printf("%s\n", hex.c_str());
  } else if (command == "encrypt" && argc == 4 && std::string(argv[2]) == "aes") {
    std::printf("%s\n", cm_aes_encrypt_string(argv[3]).c_str());
  } else if (command == "decrypt" && argc == 4 && std::string(argv[2]) == "aes") {
    std::printf("%s\n", cm_aes_decrypt_string(argv[3]).c_str());
  } else if (command == "encrypt" && argc == 5 && std::string(argv[2]) == "des") {
    std::printf("%s\n", cm_encrypt_text(argv[4], argv[3], CM_CIPHER_DES_CBC).c_str());
  } else if (command == "encrypt" && argc == 5 && std::string(argv[2]) == "3des") {
    std::printf("%s\n", cm_encrypt_text(argv[4], argv[3], CM_CIPHER_3DES_ECB).c_str());
  } else if (command == "encrypt" && argc == 5) {
    result = run_cipher(argv[2], argv[3], argv[4], true);
  } else if (command == "decrypt" && argc == 5) {
    size_t n = 0;
    unsigned char* bytes = cm_hex_decode(argv[4], std::strlen(argv[4]), &n);
    if (!bytes) {
      std::fprintf(stderr, "cmtool: not hexadecimal\n");
      result = 1;
    } else {
      result = run_cipher(argv[2], argv[3], std::string(reinterpret_cast<char*>(bytes), n), false);
      std::free(bytes);
    }
  } else if (command == "gbk2utf8" && argc == 4) {
    result = convert_file(argv[2], argv[3], true);
  } else if (command == "utf82gbk" && argc == 4) {
    result = convert_file(argv[2], argv[3], false);
  } else if (command == "list" && argc == 3) {
    result = list_folder(argv[2]);
  } else {
    result = usage();
  }
  cm_crypto_cleanup();
  return result;
}
