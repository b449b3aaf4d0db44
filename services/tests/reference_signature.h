#pragma once
// HMAC-SHA256 and base64 through OpenSSL, independent of the code under test.
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <string>

inline std::string reference_signature(const std::string& key, const std::string& text) {
  unsigned char mac[32];
  unsigned int len = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, &len);
  unsigned char out[64] = {0};
  EVP_EncodeBlock(out, mac, static_cast<int>(len));
  return reinterpret_cast<char*>(out);
}
