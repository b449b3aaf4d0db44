#pragma once
// Symmetric ciphers behind one interface, message digests by OpenSSL name, OpenSSL
// set-up, random bytes, hexadecimal and base64 text, and DES-based text encryption.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/cm_dir.h"
#include "common/cm_thread.h"

// Cipher kinds.
enum {
  CM_CIPHER_PLAIN = 1,
  CM_CIPHER_DES_CBC = 2,   // text encryption only (cm_encrypt_text)
  CM_CIPHER_RC4 = 3,
  CM_CIPHER_3DES_ECB = 5,  // text encryption only (cm_encrypt_text)
  CM_CIPHER_RC4EX = 8,
  CM_CIPHER_XOR = 9,
};

// A symmetric cipher working in place. encrypt/decrypt return the length, or 0 when
// no key is set.
class ISymCipher : public CReferenceControl {
 public:
  virtual int setKey(const unsigned char* key, int length) = 0;  // 0, or -4
  virtual void clearKey() = 0;
  virtual int typeId() const = 0;
  virtual const char* name() const = 0;
  virtual uint16_t keyLength() const = 0;
  virtual int outputLength(int n) const = 0;
  virtual int encrypt(unsigned char* buffer, int length) = 0;
  virtual int decrypt(unsigned char* buffer, int length) = 0;
};

// No encryption; any key is accepted and ignored.
class CCmPlainText : public ISymCipher {
 public:
  int setKey(const unsigned char* key, int length) override;
  void clearKey() override {}
  int typeId() const override { return CM_CIPHER_PLAIN; }
  const char* name() const override { return "Plain"; }
  uint16_t keyLength() const override { return 1; }
  int outputLength(int n) const override { return n; }
  int encrypt(unsigned char* buffer, int length) override;
  int decrypt(unsigned char* buffer, int length) override;
};

// Key handling shared by the two RC4 ciphers: a 16-byte key set up once, wiped by
// clearKey() and on destruction; decryption is the same as encryption.
class CCmRC4Keyed : public ISymCipher {
 public:
  ~CCmRC4Keyed() override;
  int setKey(const unsigned char* key, int length) override;
  void clearKey() override;
  int outputLength(int n) const override { return n; }
  int decrypt(unsigned char* buffer, int length) override { return encrypt(buffer, length); }

 protected:
  CCmRC4Keyed();
  struct State;
  State* m_state;
  bool m_key_set = false;
};

// RC4 restarted for every full 16-byte block; a shorter tail stays plain. 16-byte key.
class CCmRC4 : public CCmRC4Keyed {
 public:
  int typeId() const override { return CM_CIPHER_RC4; }
  const char* name() const override { return "RC4"; }
  uint16_t keyLength() const override { return 16; }
  int encrypt(unsigned char* buffer, int length) override;
};

// One continuous RC4 key stream over all data, continued across calls. 16-byte key.
class CCmRC4Ex : public CCmRC4Keyed {
 public:
  int typeId() const override { return CM_CIPHER_RC4EX; }
  const char* name() const override { return "RC4Ex"; }
  uint16_t keyLength() const override { return 0; }
  int encrypt(unsigned char* buffer, int length) override;
};

// Repeating 16-byte XOR: byte i combined with key byte i mod 16.
class CCmXOR : public ISymCipher {
 public:
  ~CCmXOR() override;
  int setKey(const unsigned char* key, int length) override;
  void clearKey() override;
  int typeId() const override { return CM_CIPHER_XOR; }
  const char* name() const override { return "XOR"; }
  uint16_t keyLength() const override { return kKeyLength; }
  int outputLength(int n) const override { return n; }
  int encrypt(unsigned char* buffer, int length) override;
  int decrypt(unsigned char* buffer, int length) override;

 private:
  static constexpr uint16_t kKeyLength = 16;  // a power of two: i & (kKeyLength - 1) is i mod 16
  unsigned char m_key[kKeyLength] = {};
  bool m_key_set = false;
};

// A message digest: started at creation, fed by update(), finished once by final().
class ICmDigest : public CReferenceControl {
 public:
  virtual const char* name() const = 0;
  virtual void update(const void* data, size_t length) = 0;
  virtual void final() = 0;
  // Lower-case hexadecimal text and a NUL when size > 2n+1: returns 2n; otherwise
  // writes nothing and returns 0.
  virtual int hexDigest(char* buffer, size_t size) const = 0;
};

// Largest digest in bytes, and the buffer its hexadecimal text needs.
constexpr size_t CM_MAX_DIGEST_SIZE = 64;
constexpr size_t CM_HEX_DIGEST_BUFFER = 2 * CM_MAX_DIGEST_SIZE + 2;

class CCmDigestImpl : public ICmDigest {
 public:
  // Null when the name is unknown; see cm_create_digest.
  static CCmDigestImpl* create(const char* name);
  ~CCmDigestImpl() override;
  const char* name() const override { return m_name; }
  void update(const void* data, size_t length) override;
  void final() override;
  int hexDigest(char* buffer, size_t size) const override;

 private:
  CCmDigestImpl() = default;
  char m_name[32] = {};
  const void* m_algorithm = nullptr;
  void* m_context = nullptr;
  unsigned char m_digest[CM_MAX_DIGEST_SIZE] = {};
  unsigned int m_digest_length = 0;
};

// Ciphers by kind (1, 3, 8, 9), keyed; null for other kinds, a null key or a key of
// the wrong length. The caller owns the object (delete or the reference count).
ISymCipher* cm_create_cipher(int type_id, const unsigned char* key, int length);
ISymCipher* cm_create_rc4(const unsigned char* key, int length);
ISymCipher* cm_create_rc4ex(const unsigned char* key, int length);
ISymCipher* cm_create_xor(const unsigned char* key, int length);
// A started digest by OpenSSL name ("md5", "sha1", "sha256", ...); null when unknown.
ICmDigest* cm_create_digest(const char* name);

// Digest of a file or a text as lower-case hexadecimal text: 0, or -1 when the file
// cannot be opened or the name is unknown.
int cm_file_digest(std::string& out, const char* path, const char* name);
int cm_text_digest(std::string& out, const std::string& text, const char* name);

// Counted set-up and tear-down of OpenSSL for use from several threads.
void cm_crypto_init();
void cm_crypto_cleanup();

void cm_random_bytes4(unsigned char* buffer);
// size-1 random lower-case hexadecimal digits and a NUL.
void cm_random_hex(char* buffer, size_t size);

// 2 x length lower-case digits and a NUL.
void cm_hex_encode(const unsigned char* data, size_t length, char* out);
// Buffer from malloc (length/2 bytes and a NUL), or null for an odd length or a
// non-hexadecimal character.
unsigned char* cm_hex_decode(const char* text, size_t length, size_t* out_length);
int cm_hex_digit_value(char c);
// Array from new[] of length/2 bytes (non-digits count as 0); std::out_of_range for
// an odd length.
unsigned char* cm_hex_decode_string(const std::string& text);

std::string cm_base64_encode(const unsigned char* data, size_t length);
// Decodes until the first "=" or foreign character.
std::string cm_base64_decode(const std::string& text);
bool cm_is_base64_char(unsigned char c);

// Kind 2: DES-CBC, kind 5: 3DES-ECB, as lower-case hexadecimal; empty for other kinds.
std::string cm_encrypt_text(const std::string& text, const std::string& key, int type_id);
// DES-CBC of the text (up to its NUL) with PKCS#7 padding; key and IV are the first 8
// key bytes, zero-padded.
std::string cm_des_cbc_hex(const std::string& text, const std::string& key);
// DES-EDE3 in ECB mode with PKCS#7 padding; key = first 24 bytes, zero-padded. The
// buffer comes from malloc.
unsigned char* cm_3des_ecb(const std::string& key, const std::string& text, size_t* out_length);
std::string cm_3des_ecb_hex(const std::string& text, const std::string& key);
