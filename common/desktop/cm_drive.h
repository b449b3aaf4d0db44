#pragma once
// The machine's drives: listing by type and reading volume labels.
//
// Drives come from a CmDriveProvider. The default one reads the mount table
// (CmMountTableDrives); tests install a CmFakeDrives. Roots are what the provider
// names: mount points here ("/", "/media/stick"), or drive-letter roots ("C://")
// in a fake; letter roots A and B (floppy drives) are never examined.
#include <memory>
#include <string>
#include <vector>

// The drive-type values of the original design.
enum class CmDriveType {
  Unknown = 0,
  NoRootDir = 1,
  Removable = 2,
  Fixed = 3,
  Remote = 4,
  CdRom = 5,
  RamDisk = 6,
};

struct CmDriveEntry {
  std::string root;
  CmDriveType type = CmDriveType::Unknown;
};

class CmDriveProvider {
 public:
  virtual ~CmDriveProvider() = default;
  // The drives with their types, in the order they are examined.
  virtual std::vector<CmDriveEntry> drives() const = 0;
  // True when the volume can be read; `label` receives its label ("" for none).
  virtual bool volume_information(const std::string& root, std::string& label) const = 0;
  // NoRootDir for a root the provider does not know.
  CmDriveType drive_type(const std::string& root) const;
};

// Drives of the mount table. Block devices are Fixed, Removable (the disk's
// "removable" flag in sysfs) or CdRom; network file systems are Remote, tmpfs and
// ramfs RamDisk, everything else (proc, cgroup, overlay, ...) Unknown. A device
// mounted at several places is one drive, at its first mount point. Labels come
// from the symbolic links of the by-label folder. The paths are parameters so
// that tests can hand in a mount table and sysfs of their own.
class CmMountTableDrives : public CmDriveProvider {
 public:
  explicit CmMountTableDrives(std::string mounts = "/proc/self/mounts",
                              std::string sys_block = "/sys/block",
                              std::string labels = "/dev/disk/by-label");
  std::vector<CmDriveEntry> drives() const override;
  bool volume_information(const std::string& root, std::string& label) const override;

 private:
  struct Mount {
    std::string device;
    std::string root;
    CmDriveType type = CmDriveType::Unknown;
  };
  std::vector<Mount> mounts() const;
  CmDriveType classify(const std::string& device, const std::string& fs_type) const;
  std::string mounts_;
  std::string sys_block_;
  std::string labels_;
};

// A fixed list of drives for tests.
class CmFakeDrives : public CmDriveProvider {
 public:
  void add(const std::string& root, CmDriveType type, bool readable = true, const std::string& label = "");
  std::vector<CmDriveEntry> drives() const override;
  bool volume_information(const std::string& root, std::string& label) const override;

 private:
  struct Drive {
    std::string root;
    CmDriveType type;
    bool readable;
    std::string label;
  };
  std::vector<Drive> drives_;
};

// The process-wide provider; cm_set_drive_provider(nullptr) restores the mount
// table. An installed provider must outlive its use.
CmDriveProvider& cm_drive_provider();
void cm_set_drive_provider(CmDriveProvider* provider);

// Roots of the drives of this type whose volume can be read.
std::vector<std::string> cm_list_drives(CmDriveType type);
// Appends readable fixed drives to `fixed` and readable removable ones to `removable`.
void cm_list_local_drives(std::vector<std::string>& fixed, std::vector<std::string>& removable);
// The volume's label; empty when it has none or cannot be read.
std::string cm_volume_label(const std::string& root);
