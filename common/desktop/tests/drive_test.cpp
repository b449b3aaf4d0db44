#include "common/desktop/cm_drive.h"
#include "common/tests/temp_dir.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Roots = std::vector<std::string>;

class ProviderScope {
 public:
  explicit ProviderScope(CmDriveProvider* p) { cm_set_drive_provider(p); }
  ~ProviderScope() { cm_set_drive_provider(nullptr); }
};

void write_file(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

}  // namespace

TEST(Drives, LettersCtoZByTypeWhenReadable) {
  CmFakeDrives fake;
  fake.add("A://", CmDriveType::Removable);
  fake.add("B://", CmDriveType::Fixed);
  fake.add("C://", CmDriveType::Fixed, true, "System");
  fake.add("D://", CmDriveType::Fixed);
  fake.add("E://", CmDriveType::Removable, true, "STICK");
  fake.add("F://", CmDriveType::Removable, false);  // empty card reader
  fake.add("G://", CmDriveType::CdRom);
  fake.add("Z://", CmDriveType::Remote, false);
  ProviderScope scope(&fake);

  Roots fixed{"X://"}, removable;
  cm_list_local_drives(fixed, removable);
  EXPECT_EQ(fixed, (Roots{"X://", "C://", "D://"}));  // appended
  EXPECT_EQ(removable, Roots{"E://"});
  EXPECT_EQ(cm_list_drives(CmDriveType::Removable), Roots{"E://"});
  EXPECT_EQ(cm_list_drives(CmDriveType::Fixed), (Roots{"C://", "D://"}));
  EXPECT_EQ(cm_list_drives(CmDriveType::CdRom), Roots{"G://"});
  EXPECT_TRUE(cm_list_drives(CmDriveType::Remote).empty());
  EXPECT_EQ(cm_volume_label("C://"), "System");
  EXPECT_EQ(cm_volume_label("F://"), "");
  EXPECT_EQ(cm_volume_label("Q://"), "");
}

TEST(Drives, MountTableGivesOneDrivePerDeviceWithItsType) {
  TempDir t;
  const std::string p = t.path();
  for (const char* d : {"/dev", "/sys", "/sys/sda", "/sys/sda/sda1", "/sys/sdb", "/sys/sdb/sdb1", "/sys/sr0",
                        "/labels", "/root", "/USB STICK", "/again", "/net", "/ram", "/cd", "/proc"})
    ASSERT_EQ(mkdir((p + d).c_str(), 0755), 0) << d;
  for (const char* dev : {"/dev/sda1", "/dev/sdb1", "/dev/sr0"}) write_file(p + dev, "");
  write_file(p + "/sys/sda/removable", "0\n");
  write_file(p + "/sys/sdb/removable", "1\n");
  write_file(p + "/sys/sr0/removable", "1\n");
  write_file(p + "/hosts", "");
  ASSERT_EQ(symlink((p + "/dev/sdb1").c_str(), (p + "/labels/USB\\x20STICK").c_str()), 0);
  ASSERT_EQ(symlink((p + "/dev/sda1").c_str(), (p + "/labels/System").c_str()), 0);
  const std::string mounts =
      "overlay / overlay rw,relatime 0 0\n"
      "proc " + p + "/proc proc rw 0 0\n"
      // A single file bind-mounted from the disk comes first and is no drive root.
      + p + "/dev/sda1 " + p + "/hosts ext4 rw 0 0\n"
      + p + "/dev/sda1 " + p + "/root ext4 rw 0 0\n"
      + p + "/dev/sdb1 " + p + "/USB\\040STICK vfat rw 0 0\n"
      + p + "/dev/sda1 " + p + "/again ext4 rw 0 0\n"
      "server:/share " + p + "/net nfs4 rw 0 0\n"
      "tmpfs " + p + "/ram tmpfs rw 0 0\n"
      + p + "/dev/sr0 " + p + "/cd iso9660 ro 0 0\n"
      "garbage\n";
  write_file(p + "/mounts", mounts);

  CmMountTableDrives table(p + "/mounts", p + "/sys", p + "/labels");
  ProviderScope scope(&table);
  Roots fixed, removable;
  cm_list_local_drives(fixed, removable);
  EXPECT_EQ(fixed, Roots{p + "/root"});
  EXPECT_EQ(removable, Roots{p + "/USB STICK"});
  EXPECT_EQ(cm_list_drives(CmDriveType::Remote), Roots{p + "/net"});
  EXPECT_EQ(cm_list_drives(CmDriveType::RamDisk), Roots{p + "/ram"});
  EXPECT_EQ(cm_list_drives(CmDriveType::CdRom), Roots{p + "/cd"});
  EXPECT_EQ(table.drive_type("/"), CmDriveType::Unknown);
  EXPECT_EQ(table.drive_type(p + "/again"), CmDriveType::NoRootDir);
  EXPECT_EQ(cm_volume_label(p + "/USB STICK"), "USB STICK");
  EXPECT_EQ(cm_volume_label(p + "/root"), "System");
  EXPECT_EQ(cm_volume_label(p + "/cd"), "");

  // A listed volume that cannot be read any more is left out.
  ASSERT_EQ(rmdir((p + "/net").c_str()), 0);
  EXPECT_TRUE(cm_list_drives(CmDriveType::Remote).empty());
}

TEST(Drives, RealMountTableIsReadable) {
  const auto drives = CmMountTableDrives().drives();
  EXPECT_NE(std::find_if(drives.begin(), drives.end(), [](const CmDriveEntry& d) { return d.root == "/"; }),
            drives.end());
}
