// The process and module inventory and its volume map, against made-up processes and
// volumes.
#include <gtest/gtest.h>

#include "utils/text.h"
#include "scan/process_inventory.h"
#include "scan/volume_map.h"
#include "tests/scan/fake_processes.h"

namespace vorunda {
namespace {

using Names = std::vector<std::optional<std::u16string>>;

// Builds the numbered names, such as p299.exe, that the enumeration and module-limit tests check
// against.
std::u16string decimal(uint32_t n) { return decimalText(n); }

// Volume1 is a prefix of Volume10, so any lookup through this map also shows that a device name
// matches only the whole name, not the first part of a longer one.
const VolumeMap kTwoVolumes = {
    {u"\\Device\\HarddiskVolume1", u"C:\\"},
    {u"\\Device\\HarddiskVolume10", u"D:\\"},
};

TEST(ToDrivePath, RewritesALeadingDeviceName) {
  const std::u16string longMount = u"C:\\Mounts\\A folder name well past the device name\\";
  // Volume3 has an empty mount path, and Volume4 is listed twice, first with a mount path longer
  // than its device name; the cases below check each of these.
  const VolumeMap map = {
      {u"\\Device\\HarddiskVolume1", u"C:\\"},
      {u"\\Device\\HarddiskVolume10", u"D:\\"},
      {u"\\Device\\HarddiskVolume3", u""},
      {u"\\Device\\HarddiskVolume4", longMount},
      {u"\\Device\\HarddiskVolume4", u"E:\\"},
  };
  const std::u16string deep(240, u'x');
  struct Case {
    std::u16string path, expected;
  } cases[] = {
      {u"\\Device\\HarddiskVolume1\\Windows\\System32\\svchost.exe", u"C:\\Windows\\System32\\svchost.exe"},
      // The shorter device name must not claim a path on the longer one.
      {u"\\Device\\HarddiskVolume10\\Tools\\a.exe", u"D:\\Tools\\a.exe"},
      {u"\\Device\\HarddiskVolume1", u"C:\\"},
      {u"\\Device\\HarddiskVolume1X\\a.exe", u"\\Device\\HarddiskVolume1X\\a.exe"},
      // Device names compare case-sensitively.
      {u"\\device\\harddiskvolume1\\a.exe", u"\\device\\harddiskvolume1\\a.exe"},
      {u"\\Device\\HarddiskVolume2\\a.exe", u"\\Device\\HarddiskVolume2\\a.exe"},
      {u"C:\\already\\a.exe", u"C:\\already\\a.exe"},
      {u"\\Device\\Harddisk", u"\\Device\\Harddisk"},
      // No mount point: there is no drive path to open the file by.
      {u"\\Device\\HarddiskVolume3\\Windows\\a.exe", u"\\Device\\HarddiskVolume3\\Windows\\a.exe"},
      // A mount path longer than the device name is applied; the first entry decides.
      {u"\\Device\\HarddiskVolume4\\bin\\a.exe", longMount + u"bin\\a.exe"},
      // ... unless the result would not fit 259 units.
      {u"\\Device\\HarddiskVolume4\\" + deep, u"\\Device\\HarddiskVolume4\\" + deep},
      {u"\\Device\\HarddiskVolume1\\" + deep, u"C:\\" + deep},
  };
  for (const Case& c : cases) {
    std::u16string path = c.path;
    toDrivePath(path, map);
    // The message gives the length because the deep paths are too long to read in a failure
    // report.
    EXPECT_EQ(path, c.expected) << "path of " << c.path.size() << " units";
  }
  // Exactly 259 units fit.
  std::u16string fits = u"\\Device\\HarddiskVolume1\\" + std::u16string(256, u'y');
  // The 280-unit source becomes 3 + 256 = 259 units, the longest result the rewrite still accepts.
  toDrivePath(fits, map);
  EXPECT_EQ(fits.size(), 259u);
  EXPECT_EQ(fits.substr(0, 4), u"C:\\y");
}

TEST(BuildVolumeMap, KeepsEveryVolumeWhoseNamesCanBeRead) {
  FakeVolumes volumes;
  volumes.volumes = {
      {u"\\\\?\\Volume{a}\\", u"\\Device\\HarddiskVolume1", u"C:\\"},
      {u"\\\\?\\Volume{b}\\", std::nullopt, u"E:\\"},                  // no device name
      {u"\\\\?\\Volume{c}\\", u"\\Device\\HarddiskVolume3", std::nullopt},  // no mount paths
      {u"Volume{d}", u"\\Device\\HarddiskVolume4", u"F:\\"},              // malformed name
      {u"\\\\?\\Volume{e}\\", u"\\Device\\HarddiskVolume5", u""},          // not mounted
      {u"\\\\?\\Volume{f}\\", u"\\Device\\CdRom0", u"G:\\"},
  };
  VolumeMap map = buildVolumeMap(volumes);
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map[0].deviceName, u"\\Device\\HarddiskVolume1");
  EXPECT_EQ(map[0].drivePath, u"C:\\");
  EXPECT_EQ(map[1].deviceName, u"\\Device\\HarddiskVolume5");
  EXPECT_EQ(map[1].drivePath, u"");
  EXPECT_EQ(map[2].deviceName, u"\\Device\\CdRom0");
  EXPECT_EQ(map[2].drivePath, u"G:\\");
  EXPECT_EQ(volumes.dosNamesAsked.front(), u"Volume{a}");
  EXPECT_EQ(volumes.searchesOpen, 0);

  // A failed enumeration yields an empty map, not a partial one.
  volumes.enumerationFails = true;
  EXPECT_TRUE(buildVolumeMap(volumes).empty());
}

class InventoryTest : public testing::Test {
 protected:
  InventoryTest() {
    // Volume1 and Volume10 again, so every fixture test also exercises prefix matching.
    volumes.volumes = {
        {u"\\\\?\\Volume{1}\\", u"\\Device\\HarddiskVolume1", u"C:\\"},
        {u"\\\\?\\Volume{10}\\", u"\\Device\\HarddiskVolume10", u"D:\\"},
    };
  }
  // Checked after each test, so a handle left open on any path fails that test.
  void TearDown() override { EXPECT_EQ(processes.opened, processes.closed) << "every process handle is closed"; }

  FakeProcesses processes;
  FakeVolumes volumes;
  ProcessInventory inventory{processes, volumes};
};

TEST_F(InventoryTest, ListsImagesInDriveFormAndModulesAsTheyCome) {
  processes.add(4, u"\\Device\\HarddiskVolume1\\Windows\\Explorer.EXE",
                {u"C:\\Windows\\Explorer.EXE", u"C:\\Windows\\System32\\NTDLL.dll",
                 u"\\SystemRoot\\System32\\SmSs.exe", u"\\??\\C:\\Windows\\x.dll"});
  processes.add(8, u"\\Device\\HarddiskVolume10\\Tools\\Tool.exe",
                {u"D:\\Tools\\Tool.exe", u"C:\\WINDOWS\\system32\\ntdll.DLL",
                 u"C:\\Program Files\\\u00C4pfel\\\u00C4.dll"});
  processes.add(12, u"\\Device\\HarddiskVolume1\\OnlyImage.exe", {u"C:\\OnlyImage.exe"});

  // Process 4 adds its drive-form image and three modules, process 8 adds two because its ntdll
  // differs from process 4's only in case, and process 12 adds one: 4 + 2 + 1 = 7.
  ASSERT_EQ(inventory.build(), 7u);
  EXPECT_EQ(inventory.processCount(), 3u);
  // The first-pass module counts add up: 4 + 3 + 1 = 8, with the image's own module entry counted
  // in each.
  EXPECT_EQ(inventory.moduleCapacity(), 8u);
  const std::vector<std::u16string> expected = {
      u"c:\\windows\\explorer.exe",
      u"c:\\windows\\system32\\ntdll.dll",
      u"\\systemroot\\system32\\smss.exe",
      u"\\??\\c:\\windows\\x.dll",
      u"d:\\tools\\tool.exe",
      // Only A to Z are lowered.
      u"c:\\program files\\\u00C4pfel\\\u00C4.dll",
      u"c:\\onlyimage.exe",
  };
  EXPECT_EQ(inventory.modulePaths(), expected);
}

TEST_F(InventoryTest, FailuresOnlyShortenTheList) {
  // Each image's first module entry is replaced by the image path, so an unreadable image shows as
  // <unknown> in place of C:\a.exe.
  processes.add(4, std::nullopt, {u"C:\\a.exe", u"C:\\shared.dll"});      // image unreadable
  processes.add(8, u"\\Device\\HarddiskVolume1\\b.exe", {u"C:\\b.exe"}).openable = false;
  processes.add(12, std::nullopt, {u"C:\\c.exe", std::nullopt, u"C:\\c.dll"});  // a name unreadable
  processes.add(16, u"\\Device\\HarddiskVolume1\\d.exe", {u"C:\\d.exe"}).modulesListable = false;
  processes.add(20, u"\\Device\\HarddiskVolume7\\e.exe", {u"E:\\e.exe"});   // unmapped volume

  // Processes 8 and 16 add nothing, process 12's <unknown> duplicates process 4's and its
  // unreadable name is skipped, leaving 4 paths; processCount still counts all 5 processes.
  ASSERT_EQ(inventory.build(), 4u);
  EXPECT_EQ(inventory.processCount(), 5u);
  const std::vector<std::u16string> expected = {
      u"<unknown>", u"c:\\shared.dll", u"c:\\c.dll", u"\\device\\harddiskvolume7\\e.exe"};
  EXPECT_EQ(inventory.modulePaths(), expected);
}

TEST_F(InventoryTest, EnumeratesMoreThan128ProcessesInStepsOf128) {
  for (uint32_t count : {1u, 127u, 128u, 300u}) {
    processes.processes.clear();
    processes.enumCapacities.clear();
    for (uint32_t i = 0; i < count; ++i)
      processes.add(4 * (i + 1), u"\\Device\\HarddiskVolume1\\p" + decimal(i) + u".exe", {u"x"});
    ASSERT_EQ(inventory.build(), count);
    EXPECT_EQ(inventory.processCount(), count);
    EXPECT_EQ(inventory.modulePaths().back(), u"c:\\p" + decimal(count - 1) + u".exe");
    std::vector<uint32_t> capacities;
    // A buffer that comes back full is retried with 128 more, so 1 or 127 processes take one call
    // (128), 128 take two (128, 256) and 300 take three (128, 256, 384).
    for (uint32_t c = 128; c <= count / 128 * 128 + 128; c += 128) capacities.push_back(c);
    EXPECT_EQ(processes.enumCapacities, capacities) << count << " processes";
  }
}

TEST_F(InventoryTest, TakesTheFirst1024ModulesOfAProcess) {
  Names modules;
  for (int i = 0; i < 1500; ++i) modules.push_back(u"C:\\m\\M" + decimal(i) + u".dll");
  processes.add(4, u"\\Device\\HarddiskVolume1\\big.exe", modules);
  // Module 0 is replaced by the image, so entries 1 to 1023 keep their numbers, while the capacity
  // still reports all 1500.
  ASSERT_EQ(inventory.build(), 1024u);
  EXPECT_EQ(inventory.moduleCapacity(), 1500u);
  EXPECT_EQ(inventory.modulePaths()[0], u"c:\\big.exe");
  EXPECT_EQ(inventory.modulePaths()[1], u"c:\\m\\m1.dll");
  EXPECT_EQ(inventory.modulePaths()[1023], u"c:\\m\\m1023.dll");
}

TEST_F(InventoryTest, KeepsModulesLoadedBetweenThePasses) {
  processes.add(4, u"\\Device\\HarddiskVolume1\\a.exe", {u"C:\\a.exe"}).loadedLater = {
      u"C:\\late1.dll", u"C:\\late2.dll"};
  ASSERT_EQ(inventory.build(), 3u);
  // The capacity comes from the first pass (one module), but the second pass returns all three, so
  // paths can outnumber capacity.
  EXPECT_EQ(inventory.moduleCapacity(), 1u);
  EXPECT_EQ(inventory.modulePaths().back(), u"c:\\late2.dll");
}

TEST_F(InventoryTest, ABuildDiscardsTheEarlierOne) {
  processes.add(4, u"\\Device\\HarddiskVolume1\\a.exe", {u"C:\\a.exe"});
  ASSERT_EQ(inventory.build(), 1u);
  processes.processes[0].imagePath = u"\\Device\\HarddiskVolume1\\b.exe";
  // The second build replaces the first; the list does not grow to two entries.
  ASSERT_EQ(inventory.build(), 1u);
  EXPECT_EQ(inventory.modulePaths().front(), u"c:\\b.exe");
}

TEST(ImagePathOf, DriveFormOrUnknown) {
  FakeProcesses processes;
  processes.add(4, u"\\Device\\HarddiskVolume10\\a.exe", {});
  processes.add(8, std::nullopt, {});
  processes.add(12, u"\\Device\\HarddiskVolume1\\c.exe", {}).openable = false;
  EXPECT_EQ(imagePathOf(processes, 4, kTwoVolumes), u"D:\\a.exe");
  // An unreadable image, a process that cannot be opened and an unknown ID all give the same
  // placeholder.
  EXPECT_EQ(imagePathOf(processes, 8, kTwoVolumes), u"<unknown>");
  EXPECT_EQ(imagePathOf(processes, 12, kTwoVolumes), u"<unknown>");
  EXPECT_EQ(imagePathOf(processes, 99, kTwoVolumes), u"<unknown>");
  EXPECT_EQ(processes.opened, processes.closed);
}

}  // namespace
}  // namespace vorunda
