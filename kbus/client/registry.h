#pragma once
// Registry key wrapper of the bus (port lookup in the client, port publication in
// the broker), over the platform's file-backed registry.
#include "platform/registry.h"

#include <cstdint>
#include <memory>
#include <string>

namespace KBUS {

class CRegistry {
 public:
  explicit CRegistry(platform::RootKey root);
  virtual ~CRegistry();
  CRegistry(const CRegistry&) = delete;
  CRegistry& operator=(const CRegistry&) = delete;

  // Opens the sub-key below the root, creating it when missing. True on success.
  bool open(const std::string& subkey);
  // Creates the sub-key below the root; true on success.
  bool createKey(const std::string& subkey);
  // The value as a 32-bit integer; false when the key is not open or the value is
  // missing or not a dword.
  bool readDword(const std::string& name, int& out) const;
  bool writeDword(const std::string& name, uint32_t value);
  void close();

 private:
  platform::RootKey root_;
  std::unique_ptr<platform::RegistryKey> key_;
};

// The root key named anywhere in `path` (HKEY_CLASSES_ROOT when none).
platform::RootKey parseRootKey(const std::string& path);
// The part of `path` after its first backslash (the whole path when it has none).
std::string registrySubKey(const std::string& path);

}  // namespace KBUS
