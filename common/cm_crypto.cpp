// Symmetric ciphers, digests, OpenSSL set-up and random bytes.
#include "common/cm_crypto.h"

// RC4 has no replacement in OpenSSL 3's high-level interface that keeps a key stream
// across calls the way these ciphers need; the low-level calls remain available.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rc4.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/paths.h"

namespace {
void wipe(void* p, size_t n) { OPENSSL_cleanse(p, n); }
}  // namespace

// ---- Plain ------------------------------------------------------------------

int CCmPlainText::setKey(const unsigned char*, int) { return 0; }
int CCmPlainText::encrypt(unsigned char*, int length) { return length; }
int CCmPlainText::decrypt(unsigned char*, int length) { return length; }

// ---- RC4 --------------------------------------------------------------------

struct CCmRC4Keyed::State {
  RC4_KEY keyed;  // as set up from the key (RC4Ex: the running key stream)
  RC4_KEY work;   // RC4: the stream of the current block
};

CCmRC4Keyed::CCmRC4Keyed() : m_state(new State) { wipe(m_state, sizeof *m_state); }

CCmRC4Keyed::~CCmRC4Keyed() {
  wipe(m_state, sizeof *m_state);
  delete m_state;
}

int CCmRC4Keyed::setKey(const unsigned char* key, int length) {
  if (!key || length != 16) return -4;
  RC4_set_key(&m_state->keyed, length, key);
  m_key_set = true;
  return 0;
}

void CCmRC4Keyed::clearKey() {
  wipe(m_state, sizeof *m_state);
  m_key_set = false;
}

int CCmRC4::encrypt(unsigned char* buffer, int length) {
  if (!m_key_set || !buffer || length < 0) return 0;
  for (int offset = 0; offset + 16 <= length; offset += 16) {
    m_state->work = m_state->keyed;
    RC4(&m_state->work, 16, buffer + offset, buffer + offset);
  }
  return length;
}

int CCmRC4Ex::encrypt(unsigned char* buffer, int length) {
  if (!m_key_set || !buffer || length < 0) return 0;
  RC4(&m_state->keyed, static_cast<size_t>(length), buffer, buffer);
  return length;
}

// ---- XOR --------------------------------------------------------------------

CCmXOR::~CCmXOR() { wipe(m_key, sizeof m_key); }

int CCmXOR::setKey(const unsigned char* key, int length) {
  if (!key || length != kKeyLength) return -4;
  std::memcpy(m_key, key, sizeof m_key);
  m_key_set = true;
  return 0;
}

void CCmXOR::clearKey() {
  wipe(m_key, sizeof m_key);
  m_key_set = false;
}

int CCmXOR::encrypt(unsigned char* buffer, int length) {
  if (!m_key_set || !buffer || length < 0) return 0;
  for (int i = 0; i < length; ++i) buffer[i] ^= m_key[i & (kKeyLength - 1)];
  return length;
}

int CCmXOR::decrypt(unsigned char* buffer, int length) { return encrypt(buffer, length); }

// ---- factories --------------------------------------------------------------

namespace {
ISymCipher* keyed(ISymCipher* cipher, const unsigned char* key, int length) {
  if (!key || cipher->setKey(key, length) != 0) {
    cipher->Destroy();
    return nullptr;
  }
  return cipher;
}
}  // namespace

ISymCipher* cm_create_rc4(const unsigned char* key, int length) {
  return keyed(new CCmRC4, key, length);
}
ISymCipher* cm_create_rc4ex(const unsigned char* key, int length) {
  return keyed(new CCmRC4Ex, key, length);
}
ISymCipher* cm_create_xor(const unsigned char* key, int length) {
  return keyed(new CCmXOR, key, length);
}

ISymCipher* cm_create_cipher(int type_id, const unsigned char* key, int length) {
  switch (type_id) {
    case CM_CIPHER_PLAIN: return new CCmPlainText;
    case CM_CIPHER_RC4: return cm_create_rc4(key, length);
    case CM_CIPHER_RC4EX: return cm_create_rc4ex(key, length);
    case CM_CIPHER_XOR: return cm_create_xor(key, length);
    default: return nullptr;
  }
}

// ---- digests ----------------------------------------------------------------

CCmDigestImpl* CCmDigestImpl::create(const char* name) {
  if (!name) return nullptr;
  const EVP_MD* md = EVP_get_digestbyname(name);
  if (!md) return nullptr;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  if (!ctx) return nullptr;
  if (EVP_DigestInit_ex(ctx, md, nullptr) != 1) {
    EVP_MD_CTX_free(ctx);
    return nullptr;
  }
  CCmDigestImpl* digest = new CCmDigestImpl;
  std::snprintf(digest->m_name, sizeof digest->m_name, "%s", name);
  digest->m_algorithm = md;
  digest->m_context = ctx;
  return digest;
}

CCmDigestImpl::~CCmDigestImpl() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(m_context)); }

void CCmDigestImpl::update(const void* data, size_t length) {
  if (!data || !m_context) return;
  EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(m_context), data, length);
}

void CCmDigestImpl::final() {
  if (!m_context || m_digest_length) return;
  unsigned int n = 0;
  if (EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(m_context), m_digest, &n) == 1)
    m_digest_length = n;
}

int CCmDigestImpl::hexDigest(char* buffer, size_t size) const {
  if (!buffer || size <= 2 * static_cast<size_t>(m_digest_length) + 1) return 0;
  cm_hex_encode(m_digest, m_digest_length, buffer);
  return static_cast<int>(2 * m_digest_length);
}

ICmDigest* cm_create_digest(const char* name) { return CCmDigestImpl::create(name); }

namespace {
std::string finish_hex(ICmDigest* digest) {
  digest->final();
  char hex[CM_HEX_DIGEST_BUFFER] = {};
  digest->hexDigest(hex, sizeof hex);
  return hex;
}
}  // namespace

int cm_file_digest(std::string& out, const char* path, const char* name) {
  out.clear();
  if (!path) return -1;
  FILE* f = std::fopen(platform::to_slash(path).c_str(), "rb");
  if (!f) return -1;
  ICmDigest* digest = cm_create_digest(name);
  if (!digest) {
    std::fclose(f);
    return -1;
  }
  unsigned char* block = new unsigned char[65536];
  size_t n;
  while ((n = std::fread(block, 1, 65536, f)) > 0) digest->update(block, n);
  bool read_error = std::ferror(f) != 0;
  delete[] block;
  std::fclose(f);
  if (read_error) {
    digest->Destroy();
    return -1;
  }
  out = finish_hex(digest);
  digest->Destroy();
  return 0;
}

int cm_text_digest(std::string& out, const std::string& text, const char* name) {
  out.clear();
  ICmDigest* digest = cm_create_digest(name);
  if (!digest) return -1;
  digest->update(text.data(), text.size());
  out = finish_hex(digest);
  digest->Destroy();
  return 0;
}

// ---- OpenSSL set-up ---------------------------------------------------------
// OpenSSL 3 locks itself; what remains is a one-time initialisation, counted so that
// every init has its cleanup.

namespace {
std::mutex g_init_mutex;
int g_init_count = 0;
}  // namespace

void cm_crypto_init() {
  std::lock_guard<std::mutex> lock(g_init_mutex);
  if (g_init_count == 0)
    OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS | OPENSSL_INIT_ADD_ALL_CIPHERS |
                            OPENSSL_INIT_ADD_ALL_DIGESTS,
                        nullptr);
  ++g_init_count;
}

void cm_crypto_cleanup() {
  std::lock_guard<std::mutex> lock(g_init_mutex);
  if (g_init_count > 0) --g_init_count;
}

// ---- random -----------------------------------------------------------------

namespace {
void random_fill(unsigned char* buffer, size_t size) {
  if (RAND_bytes(buffer, static_cast<int>(size)) == 1) return;
  for (size_t i = 0; i < size; ++i)
    buffer[i] = static_cast<unsigned char>(1 + (255 * (std::rand() % 32768)) / 32768);
}
}  // namespace

void cm_random_bytes4(unsigned char* buffer) {
  if (buffer) random_fill(buffer, 4);
}

void cm_random_hex(char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  unsigned char* bytes = new unsigned char[size];
  random_fill(bytes, size);
  static const char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i + 1 < size; ++i) buffer[i] = kDigits[bytes[i] & 0x0F];
  buffer[size - 1] = '\0';
  delete[] bytes;
}

#pragma GCC diagnostic pop
