#include "common/desktop/cm_drive.h"

#include <atomic>

namespace {

std::atomic<CmDriveProvider*> g_provider{nullptr};

// A drive-letter root ("X:" followed by a separator or nothing) outside C to Z
// is a floppy drive or not a drive at all, and is never examined.
bool examined(const std::string& root) {
  if (root.size() >= 2 && root[1] == ':') {
    const char letter = static_cast<char>(root[0] & ~0x20);  // upper case
    return letter >= 'C' && letter <= 'Z';
  }
  return !root.empty();
}

}  // namespace

CmDriveProvider& cm_drive_provider() {
  static CmMountTableDrives mount_table;
  CmDriveProvider* installed = g_provider.load();
  return installed ? *installed : mount_table;
}

void cm_set_drive_provider(CmDriveProvider* provider) { g_provider.store(provider); }

CmDriveType CmDriveProvider::drive_type(const std::string& root) const {
  for (const auto& d : drives())
    if (d.root == root) return d.type;
  return CmDriveType::NoRootDir;
}

std::vector<std::string> cm_list_drives(CmDriveType type) {
  std::vector<std::string> out;
  const CmDriveProvider& provider = cm_drive_provider();
  for (const auto& d : provider.drives()) {
    if (!examined(d.root) || d.type != type) continue;
    std::string label;
    if (provider.volume_information(d.root, label)) out.push_back(d.root);
  }
  return out;
}

void cm_list_local_drives(std::vector<std::string>& fixed, std::vector<std::string>& removable) {
  const CmDriveProvider& provider = cm_drive_provider();
  for (const auto& d : provider.drives()) {
    if (!examined(d.root) || (d.type != CmDriveType::Fixed && d.type != CmDriveType::Removable)) continue;
    std::string label;
    if (!provider.volume_information(d.root, label)) continue;
    (d.type == CmDriveType::Fixed ? fixed : removable).push_back(d.root);
  }
}

std::string cm_volume_label(const std::string& root) {
  std::string label;
  if (!cm_drive_provider().volume_information(root, label)) return std::string();
  return label;
}

void CmFakeDrives::add(const std::string& root, CmDriveType type, bool readable, const std::string& label) {
  drives_.push_back(Drive{root, type, readable, label});
}

std::vector<CmDriveEntry> CmFakeDrives::drives() const {
  std::vector<CmDriveEntry> out;
  for (const auto& d : drives_) out.push_back(CmDriveEntry{d.root, d.type});
  return out;
}

bool CmFakeDrives::volume_information(const std::string& root, std::string& label) const {
  for (const auto& d : drives_) {
    if (d.root == root && d.readable) {
      label = d.label;
      return true;
    }
  }
  return false;
}
