// The mount-table drive provider (CmMountTableDrives).
#include "common/desktop/cm_drive.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

// The mount table writes blanks, tabs, newlines and backslashes as "\ooo".
std::string decode_octal(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' &&
        s[i + 2] >= '0' && s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

// udev writes unsafe characters of a label as "\xNN".
std::string decode_hex(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(s[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 3]))) {
      out += static_cast<char>(std::strtol(s.substr(i + 2, 2).c_str(), nullptr, 16));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Device names such as "overlay" or "proc" are not paths and stay as they are.
std::string real_path(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : path;
}

std::string base_name(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool is_dir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string read_first_line(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

bool is_network_fs(const std::string& fs) {
  static const std::set<std::string> kNetwork = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs",
                                                 "fuse.sshfs", "9p", "afs", "ncpfs", "davfs", "fuse.davfs2"};
  return kNetwork.count(fs) != 0;
}

}  // namespace

CmMountTableDrives::CmMountTableDrives(std::string mounts, std::string sys_block, std::string labels)
    : mounts_(std::move(mounts)), sys_block_(std::move(sys_block)), labels_(std::move(labels)) {}

CmDriveType CmMountTableDrives::classify(const std::string& device, const std::string& fs_type) const {
  if (fs_type == "iso9660" || fs_type == "udf") return CmDriveType::CdRom;
  const std::string name = base_name(real_path(device));
  // The disk's own folder, or the disk folder that holds this partition.
  std::string disk_dir;
  if (!name.empty() && exists(sys_block_ + "/" + name)) {
    disk_dir = sys_block_ + "/" + name;
  } else if (!name.empty()) {
    if (DIR* d = opendir(sys_block_.c_str())) {
      while (dirent* e = readdir(d)) {
        const std::string disk = e->d_name;
        if (disk != "." && disk != ".." && exists(sys_block_ + "/" + disk + "/" + name)) {
          disk_dir = sys_block_ + "/" + disk;
          break;
        }
      }
      closedir(d);
    }
  }
  if (!disk_dir.empty()) {
    if (base_name(disk_dir).compare(0, 2, "sr") == 0) return CmDriveType::CdRom;
    return read_first_line(disk_dir + "/removable") == "1" ? CmDriveType::Removable : CmDriveType::Fixed;
  }
  if (is_network_fs(fs_type)) return CmDriveType::Remote;
  if (fs_type == "tmpfs" || fs_type == "ramfs") return CmDriveType::RamDisk;
  return CmDriveType::Unknown;
}

std::vector<CmMountTableDrives::Mount> CmMountTableDrives::mounts() const {
  std::vector<Mount> out;
  std::set<std::string> devices;
  std::ifstream in(mounts_);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Mount m;
    std::string fs_type;
    if (!(fields >> m.device >> m.root >> fs_type)) continue;
    m.device = decode_octal(m.device);
    m.root = decode_octal(m.root);
    m.type = classify(m.device, fs_type);
    const bool block = m.type == CmDriveType::Fixed || m.type == CmDriveType::Removable ||
                       m.type == CmDriveType::CdRom;
    // A disk is also bind-mounted onto single files (a container's /etc/hosts);
    // only folders are drive roots. Network mounts are not touched here: a dead
    // server would hang the listing.
    if (block && !is_dir(m.root)) continue;
    const std::string key = block ? real_path(m.device) : m.device + "\n" + m.root;
    if (!devices.insert(key).second) continue;
    out.push_back(m);
  }
  return out;
}

std::vector<CmDriveEntry> CmMountTableDrives::drives() const {
  std::vector<CmDriveEntry> out;
  for (const auto& m : mounts()) out.push_back(CmDriveEntry{m.root, m.type});
  return out;
}

bool CmMountTableDrives::volume_information(const std::string& root, std::string& label) const {
  std::string device;
  bool known = false;
  for (const auto& m : mounts()) {
    if (m.root == root) {
      device = m.device;
      known = true;
      break;
    }
  }
  struct statvfs vfs;
  if (!known || statvfs(root.c_str(), &vfs) != 0) return false;
  label.clear();
  const std::string target = real_path(device);
  if (DIR* d = opendir(labels_.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      if (real_path(labels_ + "/" + name) == target) {
        label = decode_hex(name);
        break;
      }
    }
    closedir(d);
  }
  return true;
}
