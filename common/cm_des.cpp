// DES-based text encryption with hexadecimal output.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/cm_crypto.h"

// The suite's stored texts use single DES and triple DES with fixed conventions; the
// low-level calls remain available in OpenSSL 3.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/crypto.h>
#include <openssl/des.h>

namespace {

// The key's bytes up to its first zero byte, cut or zero-padded to `size`.
std::vector<unsigned char> key_bytes(const std::string& key, size_t size) {
  std::vector<unsigned char> out(size, 0);
  size_t n = std::strlen(key.c_str());
  std::memcpy(out.data(), key.data(), n < size ? n : size);
  return out;
}

// The text's bytes up to its first zero byte, PKCS#7-padded to whole 8-byte blocks
// (a full block is added to a text that already fills whole blocks).
std::vector<unsigned char> padded(const std::string& text) {
  size_t n = std::strlen(text.c_str());
  size_t p = 8 - n % 8;
  std::vector<unsigned char> out(n + p, static_cast<unsigned char>(p));
  std::memcpy(out.data(), text.data(), n);
  return out;
}

std::string to_hex(const unsigned char* data, size_t length) {
  std::string out(2 * length + 1, '\0');
  cm_hex_encode(data, length, &out[0]);
  out.resize(2 * length);
  return out;
}

}  // namespace

std::string cm_des_cbc_hex(const std::string& text, const std::string& key) {
  std::vector<unsigned char> k = key_bytes(key, 8);
  std::vector<unsigned char> plain = padded(text);
  std::vector<unsigned char> cipher(plain.size());
  DES_cblock key_block, iv;
  std::memcpy(key_block, k.data(), 8);
  std::memcpy(iv, k.data(), 8);
  DES_key_schedule schedule;
  DES_set_key_unchecked(&key_block, &schedule);
  DES_ncbc_encrypt(plain.data(), cipher.data(), static_cast<long>(plain.size()), &schedule, &iv,
                   DES_ENCRYPT);
  OPENSSL_cleanse(&schedule, sizeof schedule);
  return to_hex(cipher.data(), cipher.size());
}

unsigned char* cm_3des_ecb(const std::string& key, const std::string& text, size_t* out_length) {
  std::vector<unsigned char> k = key_bytes(key, 24);
  std::vector<unsigned char> plain = padded(text);
  DES_key_schedule s1, s2, s3;
  DES_cblock b1, b2, b3;
  std::memcpy(b1, k.data(), 8);
  std::memcpy(b2, k.data() + 8, 8);
  std::memcpy(b3, k.data() + 16, 8);
  DES_set_key_unchecked(&b1, &s1);
  DES_set_key_unchecked(&b2, &s2);
  DES_set_key_unchecked(&b3, &s3);
  unsigned char* out = static_cast<unsigned char*>(std::malloc(plain.size()));
  if (out) {
    for (size_t i = 0; i < plain.size(); i += 8) {
      DES_ecb3_encrypt(reinterpret_cast<const_DES_cblock*>(plain.data() + i),
                       reinterpret_cast<DES_cblock*>(out + i), &s1, &s2, &s3, DES_ENCRYPT);
    }
  }
  OPENSSL_cleanse(&s1, sizeof s1);
  OPENSSL_cleanse(&s2, sizeof s2);
  OPENSSL_cleanse(&s3, sizeof s3);
  if (out_length) *out_length = out ? plain.size() : 0;
  return out;
}

std::string cm_3des_ecb_hex(const std::string& text, const std::string& key) {
  size_t n = 0;
  unsigned char* cipher = cm_3des_ecb(key, text, &n);
  if (!cipher) return std::string();
  std::string hex = to_hex(cipher, n);
  std::free(cipher);
  return hex;
}

std::string cm_encrypt_text(const std::string& text, const std::string& key, int type_id) {
  if (type_id == CM_CIPHER_DES_CBC) return cm_des_cbc_hex(text, key);
  if (type_id == CM_CIPHER_3DES_ECB) return cm_3des_ecb_hex(text, key);
  return std::string();
}

#pragma GCC diagnostic pop
