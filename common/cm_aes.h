#pragma once
// AES-128 block cipher with CBC chaining, and the reversible text encryption built on
// it (fixed key and initial block, PKCS#7 padding, base64 text).
#include <cstddef>
#include <cstdint>
#include <string>

class AES {
 public:
  AES();
  virtual ~AES();
  AES(const AES&) = delete;
  AES& operator=(const AES&) = delete;

  // Takes the first 16 bytes of `key` and resets the chaining block.
  void makeKey(const unsigned char* key);
  // One 16-byte block; nothing without a key.
  void encryptBlock(const unsigned char* in, unsigned char* out);
  void decryptBlock(const unsigned char* in, unsigned char* out);
  // CBC over n bytes, continuing the chain of earlier calls; n must be a non-zero
  // multiple of 16, else nothing happens.
  void encrypt(const unsigned char* in, unsigned char* out, size_t n);
  void decrypt(const unsigned char* in, unsigned char* out, size_t n);

 private:
  bool m_key_set = false;
  void* m_encrypt_ctx = nullptr;
  void* m_decrypt_ctx = nullptr;
  unsigned char m_initial_chain[16] = {};
  unsigned char m_chain[16] = {};
};

std::string cm_aes_encrypt_string(const std::string& text);
// The empty text for input that is not a whole number of blocks or is badly padded.
std::string cm_aes_decrypt_string(const std::string& base64_text);
