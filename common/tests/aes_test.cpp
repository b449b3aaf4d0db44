#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <vector>

#include "common/cm_aes.h"
#include "common/cm_crypto.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes from_hex(const char* text) {
  size_t n = 0;
  unsigned char* raw = cm_hex_decode(text, std::strlen(text), &n);
  Bytes out(raw, raw + n);
  std::free(raw);
  return out;
}

TEST(AesBlock, Fips197Vector) {
  Bytes key = from_hex("000102030405060708090a0b0c0d0e0f");
  Bytes plain = from_hex("00112233445566778899aabbccddeeff");
  Bytes expected = from_hex("69c4e0d86a7b0430d8cdb78070b4c55a");
  AES aes;
  Bytes out(16, 0);
  aes.encryptBlock(plain.data(), out.data());  // no key yet: nothing happens
  EXPECT_EQ(out, Bytes(16, 0));
  aes.makeKey(key.data());
  aes.encryptBlock(plain.data(), out.data());
  EXPECT_EQ(out, expected);
  Bytes back(16);
  aes.decryptBlock(out.data(), back.data());
  EXPECT_EQ(back, plain);
}

TEST(AesBlock, ChainContinuesAcrossCallsUntilNewKey) {
  const unsigned char key[] = "pqlmznxbvkcwjrhy";
  Bytes data(48);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i);
  AES one, parts;
  one.makeKey(key);
  parts.makeKey(key);
  Bytes a(48), b(48);
  one.encrypt(data.data(), a.data(), 48);
  parts.encrypt(data.data(), b.data(), 16);
  parts.encrypt(data.data() + 16, b.data() + 16, 32);
  EXPECT_EQ(a, b);
  Bytes untouched(b);
  parts.encrypt(data.data(), b.data(), 15);  // not whole blocks: nothing happens
  EXPECT_EQ(b, untouched);
  AES dec;
  dec.makeKey(key);
  Bytes back(48);
  dec.decrypt(a.data(), back.data(), 48);
  EXPECT_EQ(back, data);
}

// The text encryptor is AES-128-CBC with PKCS#7 padding under its fixed key and IV.
std::string reference(const std::string& text) {
  const unsigned char key[] = "pqlmznxbvkcwjrhy";
  const unsigned char iv[] = "mwqzlpvnxbcoksae";
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  Bytes out(text.size() + 32);
  int n = 0, tail = 0;
  EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key, iv);
  EVP_EncryptUpdate(ctx, out.data(), &n, reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
  EVP_EncryptFinal_ex(ctx, out.data() + n, &tail);
  EVP_CIPHER_CTX_free(ctx);
  return cm_base64_encode(out.data(), static_cast<size_t>(n + tail));
}

TEST(AesText, MatchesReferenceAndRoundTrips) {
  for (std::string text : {std::string(), std::string("a"), std::string(15, 'x'),
                           std::string(16, 'y'), std::string(1000, 'z'), std::string("中文 ok")}) {
    std::string encrypted = cm_aes_encrypt_string(text);
    EXPECT_EQ(encrypted, reference(text)) << text.size();
    size_t padded = (text.size() / 16 + 1) * 16;
    EXPECT_EQ(encrypted.size(), 4 * ((padded + 2) / 3));
    EXPECT_EQ(cm_aes_encrypt_string(text), encrypted);  // no random part
    EXPECT_EQ(cm_aes_decrypt_string(encrypted), text);
  }
  EXPECT_EQ(cm_aes_encrypt_string("").size(), 24u);
  EXPECT_EQ(cm_aes_encrypt_string(std::string(16, 'q')).size(), 44u);
}

// Encrypts raw blocks (no padding added) so the decrypted padding can be chosen.
std::string encrypt_raw(Bytes blocks) {
  AES aes;
  aes.makeKey(reinterpret_cast<const unsigned char*>("pqlmznxbvkcwjrhy"));
  aes.encrypt(blocks.data(), blocks.data(), blocks.size());
  return cm_base64_encode(blocks.data(), blocks.size());
}

TEST(AesText, BadInputGivesEmptyText) {
  Bytes bad_padding(32, 'a');
  bad_padding[31] = 3;
  bad_padding[30] = 3;
  bad_padding[29] = 9;
  EXPECT_EQ(cm_aes_decrypt_string(encrypt_raw(bad_padding)), "");

  Bytes no_padding(16, 'b');  // last byte 'b' = 98 > 16: nothing removed
  EXPECT_EQ(cm_aes_decrypt_string(encrypt_raw(no_padding)), std::string(16, 'b'));

  // Not a whole number of blocks: never handed back undecrypted.
  std::string valid = cm_aes_encrypt_string("secret text");
  std::string raw = cm_base64_decode(valid);
  for (size_t n : {1u, 15u, 17u, 31u}) {
    std::string cut = cm_base64_encode(reinterpret_cast<const unsigned char*>(raw.data()), n);
    EXPECT_EQ(cm_aes_decrypt_string(cut), "") << n;
  }
  EXPECT_EQ(cm_aes_decrypt_string(""), "");
  EXPECT_EQ(cm_aes_decrypt_string("!!!"), "");
}

}  // namespace
