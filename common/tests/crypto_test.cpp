#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "common/cm_crypto.h"

namespace {

using Bytes = std::vector<unsigned char>;

std::string hex(const Bytes& b) {
  std::string out(2 * b.size() + 1, '\0');
  cm_hex_encode(b.data(), b.size(), &out[0]);
  out.resize(2 * b.size());
  return out;
}

// Reference encryption through OpenSSL's high-level interface (PKCS#7 padding).
Bytes evp_encrypt(const EVP_CIPHER* cipher, const Bytes& key, const unsigned char* iv,
                  const std::string& text) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  Bytes out(text.size() + 32);
  int n = 0, tail = 0;
  EXPECT_EQ(EVP_EncryptInit_ex(ctx, cipher, nullptr, key.data(), iv), 1);
  EVP_EncryptUpdate(ctx, out.data(), &n, reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
  EVP_EncryptFinal_ex(ctx, out.data() + n, &tail);
  EVP_CIPHER_CTX_free(ctx);
  out.resize(static_cast<size_t>(n + tail));
  return out;
}

// Single DES and RC4 live in OpenSSL's legacy provider. Both providers are loaded
// once and kept for the life of the test program: unloading the default one would
// take every cipher from the tests that run after these in the same process.
class WithLegacyProvider : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static OSSL_PROVIDER* const legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    static OSSL_PROVIDER* const fallback = OSSL_PROVIDER_load(nullptr, "default");
    legacy_ = legacy;
    (void)fallback;
  }
  const EVP_CIPHER* legacy_cipher(const char* name) {
    if (!legacy_) return nullptr;
    return EVP_get_cipherbyname(name);
  }
  static inline OSSL_PROVIDER* legacy_ = nullptr;
};

const std::string kTexts[] = {"", "1234567", "12345678", std::string(100, 'a'),
                              std::string(5000, 'b') /* longer than any fixed buffer */,
                              "中文 text"};

using CmDes = WithLegacyProvider;

TEST_F(CmDes, CbcMatchesReference) {
  const EVP_CIPHER* des_cbc = legacy_cipher("des-cbc");
  if (!des_cbc) GTEST_SKIP() << "no legacy provider";
  for (std::string key : {"k", "8bytekey", "longer than eight"}) {
    Bytes k(8, 0);
    std::memcpy(k.data(), key.data(), std::min<size_t>(8, key.size()));
    for (const std::string& text : kTexts) {
      std::string expected = hex(evp_encrypt(des_cbc, k, k.data(), text));
      EXPECT_EQ(cm_des_cbc_hex(text, key), expected) << key << " " << text.size();
      EXPECT_EQ(cm_encrypt_text(text, key, CM_CIPHER_DES_CBC), expected);
    }
  }
  EXPECT_EQ(cm_des_cbc_hex("12345678", "key").size(), 32u);  // a whole padding block
}

TEST(Cm3Des, EcbMatchesReference) {
  for (std::string key : {"short", "exactly-24-bytes-of-key!", "a key longer than twenty-four bytes"}) {
    Bytes k(24, 0);
    std::memcpy(k.data(), key.data(), std::min<size_t>(24, key.size()));
    for (const std::string& text : kTexts) {
      std::string expected = hex(evp_encrypt(EVP_des_ede3_ecb(), k, nullptr, text));
      EXPECT_EQ(cm_3des_ecb_hex(text, key), expected) << key << " " << text.size();
      EXPECT_EQ(cm_encrypt_text(text, key, CM_CIPHER_3DES_ECB), expected);
      size_t n = 0;
      unsigned char* raw = cm_3des_ecb(key, text, &n);
      EXPECT_EQ(n, (text.size() / 8 + 1) * 8);
      std::free(raw);
    }
  }
  EXPECT_EQ(cm_encrypt_text("x", "k", 7), "");
}

const unsigned char kKey16[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

using CmRc4 = WithLegacyProvider;

TEST_F(CmRc4, BlockWiseCipherRestartsEveryBlock) {
  ISymCipher* rc4 = cm_create_rc4(kKey16, 16);
  ASSERT_NE(rc4, nullptr);
  Bytes plain(40);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<unsigned char>(i * 7);
  Bytes data = plain;
  EXPECT_EQ(rc4->encrypt(data.data(), 40), 40);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(data[i] ^ plain[i], data[16 + i] ^ plain[16 + i]);
  EXPECT_TRUE(std::equal(data.begin() + 32, data.end(), plain.begin() + 32));
  EXPECT_NE(data, plain);
  if (const EVP_CIPHER* evp_rc4 = legacy_cipher("rc4")) {
    Bytes key(kKey16, kKey16 + 16);
    Bytes stream = evp_encrypt(evp_rc4, key, nullptr, std::string(16, '\0'));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(data[i], plain[i] ^ stream[i]);
  }
  EXPECT_EQ(rc4->decrypt(data.data(), 40), 40);
  EXPECT_EQ(data, plain);
  rc4->clearKey();
  EXPECT_EQ(rc4->encrypt(data.data(), 40), 0);
  EXPECT_EQ(data, plain);
  rc4->Destroy();
}

TEST_F(CmRc4, ContinuousStreamCarriesAcrossCalls) {
  ISymCipher* split = cm_create_rc4ex(kKey16, 16);
  ISymCipher* whole = cm_create_cipher(CM_CIPHER_RC4EX, kKey16, 16);
  ASSERT_NE(split, nullptr);
  ASSERT_NE(whole, nullptr);
  Bytes a(16, 0x5A), b = a;
  split->encrypt(a.data(), 10);
  split->encrypt(a.data() + 10, 6);
  whole->encrypt(b.data(), 16);
  EXPECT_EQ(a, b);
  if (const EVP_CIPHER* evp_rc4 = legacy_cipher("rc4")) {
    Bytes key(kKey16, kKey16 + 16);
    EXPECT_EQ(b, evp_encrypt(evp_rc4, key, nullptr, std::string(16, 0x5A)));
  }
  split->Destroy();
  whole->Destroy();
}

TEST(CmCiphers, KeysKindsAndXor) {
  EXPECT_EQ(cm_create_xor(kKey16, 15), nullptr);
  EXPECT_EQ(cm_create_rc4(nullptr, 16), nullptr);
  EXPECT_EQ(cm_create_cipher(2, kKey16, 16), nullptr);
  CCmXOR keyless;
  EXPECT_EQ(keyless.setKey(kKey16, 15), -4);
  unsigned char byte = 1;
  EXPECT_EQ(keyless.encrypt(&byte, 1), 0);

  ISymCipher* x = cm_create_cipher(CM_CIPHER_XOR, kKey16, 16);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->typeId(), 9);
  EXPECT_STREQ(x->name(), "XOR");
  EXPECT_EQ(x->keyLength(), 16);
  Bytes data(37);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(200 + i);
  Bytes original = data;
  x->encrypt(data.data(), 37);
  for (size_t i = 0; i < data.size(); ++i) EXPECT_EQ(data[i], original[i] ^ kKey16[i % 16]);
  x->decrypt(data.data(), 37);
  EXPECT_EQ(data, original);
  x->Destroy();

  ISymCipher* plain = cm_create_cipher(CM_CIPHER_PLAIN, nullptr, 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->encrypt(data.data(), 37), 37);
  EXPECT_EQ(data, original);
  EXPECT_STREQ(plain->name(), "Plain");
  plain->Destroy();
}

TEST(CmDigests, FullTextsForEveryAlgorithm) {
  struct { const char* name; const char* abc; } cases[] = {
      {"md5", "900150983cd24fb0d6963f7d28e17f72"},
      {"sha1", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"sha256", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"sha512",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
       "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(cm_text_digest(out, "abc", c.name), 0);
    EXPECT_EQ(out, c.abc) << c.name;
  }
  std::string out = "stale";
  EXPECT_EQ(cm_text_digest(out, "abc", "no-such-digest"), -1);
  EXPECT_EQ(cm_text_digest(out, "abc", nullptr), -1);
  EXPECT_EQ(cm_file_digest(out, "/nonexistent/file", "md5"), -1);
}

TEST(CmDigests, HexDigestNeedsRoomForTextAndTerminator) {
  ICmDigest* md5 = cm_create_digest("md5");
  ASSERT_NE(md5, nullptr);
  EXPECT_STREQ(md5->name(), "md5");
  md5->update("ab", 2);
  md5->update(nullptr, 5);
  md5->update("c", 1);
  md5->final();
  char buffer[40];
  EXPECT_EQ(md5->hexDigest(buffer, 33), 0);
  EXPECT_EQ(md5->hexDigest(buffer, 34), 32);
  EXPECT_STREQ(buffer, "900150983cd24fb0d6963f7d28e17f72");
  md5->AddRef();
  md5->Release();  // the last reference destroys it
}

TEST(CmCodec, HexAndBase64) {
  size_t n = 0;
  unsigned char* bytes = cm_hex_decode("0aFf", 4, &n);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(bytes[0], 0x0A);
  EXPECT_EQ(bytes[1], 0xFF);
  EXPECT_EQ(bytes[2], 0);
  std::free(bytes);
  EXPECT_EQ(cm_hex_decode("0g", 2, nullptr), nullptr);
  EXPECT_EQ(cm_hex_decode("abc", 3, nullptr), nullptr);
  unsigned char* loose = cm_hex_decode_string("1z");
  EXPECT_EQ(loose[0], 0x10);
  delete[] loose;
  EXPECT_THROW(cm_hex_decode_string("abc"), std::out_of_range);

  struct { const char* plain; const char* encoded; } vectors[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& v : vectors) {
    EXPECT_EQ(cm_base64_encode(reinterpret_cast<const unsigned char*>(v.plain), std::strlen(v.plain)),
              v.encoded);
    EXPECT_EQ(cm_base64_decode(v.encoded), v.plain);
  }
  EXPECT_EQ(cm_base64_decode("Zm9v!Zm9v"), "foo");
  EXPECT_EQ(cm_base64_decode("Zm9vY"), "foo");
  EXPECT_FALSE(cm_is_base64_char('='));
  EXPECT_TRUE(cm_is_base64_char('/'));
}

TEST(CmRandom, HexDigitsAndBytes) {
  cm_crypto_init();
  cm_crypto_init();
  char buffer[9];
  std::memset(buffer, 'X', sizeof buffer);
  cm_random_hex(buffer, 9);
  EXPECT_EQ(std::strlen(buffer), 8u);
  EXPECT_EQ(std::strspn(buffer, "0123456789abcdef"), 8u);
  cm_random_hex(nullptr, 9);
  cm_random_hex(buffer, 0);
  unsigned char four[4] = {};
  cm_random_bytes4(four);
  cm_random_bytes4(nullptr);
  cm_crypto_cleanup();
  cm_crypto_cleanup();
  cm_crypto_cleanup();  // more cleanups than inits do no harm
}

}  // namespace
