#include "kbus/client/registry.h"

namespace KBUS {

CRegistry::CRegistry(platform::RootKey root) : root_(root) {}

CRegistry::~CRegistry() { close(); }

bool CRegistry::open(const std::string& subkey) {
  auto key = platform::RegistryKey::open(root_, subkey, false);
  if (!key && createKey(subkey)) key = platform::RegistryKey::open(root_, subkey, false);
  if (!key) return false;
  key_ = std::move(key);
  return true;
}

bool CRegistry::createKey(const std::string& subkey) {
  return platform::RegistryKey::open(root_, subkey, true) != nullptr;
}

bool CRegistry::readDword(const std::string& name, int& out) const {
  uint32_t v = 0;
  if (!key_ || !key_->get_dword(name, v)) return false;
  out = static_cast<int>(v);
  return true;
}

bool CRegistry::writeDword(const std::string& name, uint32_t value) {
  return key_ && key_->set_dword(name, value);
}

void CRegistry::close() { key_.reset(); }

platform::RootKey parseRootKey(const std::string& path) {
  using platform::RootKey;
  static const struct {
    const char* name;
    RootKey key;
  } kRoots[] = {
      {"HKEY_CLASSES_ROOT", RootKey::ClassesRoot},   {"HKEY_CURRENT_USER", RootKey::CurrentUser},
      {"HKEY_LOCAL_MACHINE", RootKey::LocalMachine}, {"HKEY_USERS", RootKey::Users},
      {"HKEY_CURRENT_CONFIG", RootKey::CurrentConfig},
  };
  for (const auto& r : kRoots) {
    if (path.find(r.name) != std::string::npos) return r.key;
  }
  return RootKey::ClassesRoot;
}

std::string registrySubKey(const std::string& path) {
  std::size_t slash = path.find('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace KBUS
