#include "common/cm_aes.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>
#include <vector>

#include "common/cm_crypto.h"

namespace {
const unsigned char kKey[16] = {'p', 'q', 'l', 'm', 'z', 'n', 'x', 'b',
                                'v', 'k', 'c', 'w', 'j', 'r', 'h', 'y'};
const unsigned char kInitialChain[16] = {'m', 'w', 'q', 'z', 'l', 'p', 'v', 'n',
                                         'x', 'b', 'c', 'o', 'k', 's', 'a', 'e'};

EVP_CIPHER_CTX* ctx(void* p) { return static_cast<EVP_CIPHER_CTX*>(p); }
}  // namespace

AES::AES() : m_encrypt_ctx(EVP_CIPHER_CTX_new()), m_decrypt_ctx(EVP_CIPHER_CTX_new()) {}

AES::~AES() {
  EVP_CIPHER_CTX_free(ctx(m_encrypt_ctx));
  EVP_CIPHER_CTX_free(ctx(m_decrypt_ctx));
  OPENSSL_cleanse(m_chain, sizeof m_chain);
}

void AES::makeKey(const unsigned char* key) {
  m_key_set = false;
  if (!key || !m_encrypt_ctx || !m_decrypt_ctx) return;
  // Single blocks with the round keys; the chaining is done here.
  if (EVP_EncryptInit_ex(ctx(m_encrypt_ctx), EVP_aes_128_ecb(), nullptr, key, nullptr) != 1 ||
      EVP_DecryptInit_ex(ctx(m_decrypt_ctx), EVP_aes_128_ecb(), nullptr, key, nullptr) != 1)
    return;
  EVP_CIPHER_CTX_set_padding(ctx(m_encrypt_ctx), 0);
  EVP_CIPHER_CTX_set_padding(ctx(m_decrypt_ctx), 0);
  std::memcpy(m_initial_chain, kInitialChain, 16);
  std::memcpy(m_chain, kInitialChain, 16);
  m_key_set = true;
}

void AES::encryptBlock(const unsigned char* in, unsigned char* out) {
  if (!m_key_set) return;
  int n = 0;
  EVP_EncryptUpdate(ctx(m_encrypt_ctx), out, &n, in, 16);
}

void AES::decryptBlock(const unsigned char* in, unsigned char* out) {
  if (!m_key_set) return;
  int n = 0;
  EVP_DecryptUpdate(ctx(m_decrypt_ctx), out, &n, in, 16);
}

void AES::encrypt(const unsigned char* in, unsigned char* out, size_t n) {
  if (!m_key_set || n == 0 || n % 16 != 0) return;
  for (size_t i = 0; i < n; i += 16) {
    for (int k = 0; k < 16; ++k) m_chain[k] ^= in[i + k];
    encryptBlock(m_chain, out + i);
    std::memcpy(m_chain, out + i, 16);
  }
}

void AES::decrypt(const unsigned char* in, unsigned char* out, size_t n) {
  if (!m_key_set || n == 0 || n % 16 != 0) return;
  unsigned char block[16];
  for (size_t i = 0; i < n; i += 16) {
    std::memcpy(block, in + i, 16);  // `in` and `out` may be the same buffer
    decryptBlock(block, out + i);
    for (int k = 0; k < 16; ++k) out[i + k] ^= m_chain[k];
    std::memcpy(m_chain, block, 16);
  }
}

std::string cm_aes_encrypt_string(const std::string& text) {
  size_t padded = (text.size() / 16 + 1) * 16;
  unsigned char pad = static_cast<unsigned char>(padded - text.size());
  std::vector<unsigned char> buffer(padded, pad);
  std::memcpy(buffer.data(), text.data(), text.size());
  AES aes;
  aes.makeKey(kKey);
  aes.encrypt(buffer.data(), buffer.data(), padded);
  return cm_base64_encode(buffer.data(), padded);
}

std::string cm_aes_decrypt_string(const std::string& base64_text) {
  std::string data = cm_base64_decode(base64_text);
  // Only whole blocks are ciphertext; anything else is not decrypted at all.
  if (data.empty() || data.size() % 16 != 0) return std::string();
  AES aes;
  aes.makeKey(kKey);
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&data[0]);
  aes.decrypt(bytes, bytes, data.size());
  int p = static_cast<signed char>(data.back());
  if (p >= 1 && static_cast<size_t>(p) <= data.size()) {
    for (size_t i = data.size() - p; i < data.size(); ++i)
      if (static_cast<signed char>(data[i]) != p) return std::string();
    data.resize(data.size() - p);
  }
  return data.substr(0, data.find('\0'));
}
