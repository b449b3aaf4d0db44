#pragma once
// A file-backed store with the registry's shape.
//
// Root folder: ${FOLIO_REGISTRY_DIR:-${XDG_CONFIG_HOME:-$HOME/.config}/folio-registry}.
// A root key is a subfolder named after it (HKEY_CURRENT_USER, ...); each
// backslash-separated sub-key is one folder level, matched case-insensitively; the
// values of a key live in "values.ini" in its folder, one "name=type:value" line
// each (types dword and sz). Value names are case-insensitive. Every write replaces
// the file through a temporary file and a rename, so a reader never sees half a file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class RootKey { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

std::string registry_root();
const char* root_key_name(RootKey root);

class RegistryKey {
 public:
  // Null when the key does not exist and `create` is false, or cannot be created.
  static std::unique_ptr<RegistryKey> open(RootKey root, const std::string& subkey, bool create);

  bool get_dword(const std::string& name, uint32_t& out) const;
  bool get_string(const std::string& name, std::string& out) const;
  bool set_dword(const std::string& name, uint32_t value);
  bool set_string(const std::string& name, const std::string& value);
  bool delete_value(const std::string& name);

  std::vector<std::string> value_names() const;
  std::vector<std::string> subkey_names() const;
  const std::string& folder() const { return folder_; }

 private:
  explicit RegistryKey(std::string folder) : folder_(std::move(folder)) {}
  bool set_value(const std::string& name, const std::string& typed);
  std::string folder_;
};

}  // namespace platform
