// The inventory against the real processes, modules and volumes under Wine.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/processes.h"
#include "utils/text.h"
#include "platform/volumes.h"
#include "platform/win32/wide.h"
#include "scan/process_inventory.h"

namespace vorunda {
namespace {

// Lower-cases A-Z only, as the inventory stores its paths (the first test's last check requires
// this), so a path from the system compares equal to the stored one.
std::u16string lowered(const wchar_t* text) { return asciiLowered(utf16(text)); }

bool contains(const std::vector<std::u16string>& list, const std::u16string& path) {
  return std::find(list.begin(), list.end(), path) != list.end();
}

// One line for each volume mapping and each module path, given to SCOPED_TRACE so that a failing
// check shows everything the inventory found.
std::string listing(const ProcessInventory& inventory) {
  std::string text;
  for (const auto& v : inventory.volumeMap()) text += "volume " + toUtf8(v.deviceName) + " -> " + toUtf8(v.drivePath) + "\n";
  for (const auto& p : inventory.modulePaths()) text += toUtf8(p) + "\n";
  return text;
}

// The directory of this test program: the probe and its DLL are built beside it.
std::wstring ownDirectory() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring text(path);
  // Keeps the trailing backslash so a file name can be appended; with no backslash, npos + 1 wraps
  // to 0 and the result is empty.
  return text.substr(0, text.find_last_of(L'\\') + 1);
}

TEST(InventoryWin32, ListsThisProcessAndItsModulesInDriveForm) {
  ProcessInventory inventory(systemProcesses(), systemVolumes());
  ASSERT_GT(inventory.build(), 0u);
  EXPECT_GT(inventory.processCount(), 0u);
  SCOPED_TRACE(listing(inventory));

  wchar_t image[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, image, MAX_PATH), 0u);
  const std::u16string ownImage = lowered(image);
  ASSERT_EQ(ownImage.substr(1, 2), u":\\");
  EXPECT_TRUE(contains(inventory.modulePaths(), ownImage)) << toUtf8(ownImage);

  HMODULE modules[1024];
  DWORD needed = 0;
  // The capacity is given in bytes and needed comes back in bytes, hence the division by
  // sizeof(HMODULE) and the cap at the array's 1024 entries.
  ASSERT_TRUE(EnumProcessModules(GetCurrentProcess(), modules, sizeof modules, &needed));
  const DWORD count = std::min<DWORD>(needed / sizeof(HMODULE), 1024);
  ASSERT_GT(count, 1u);
  // Index 0 is the program's own image, already checked above.
  for (DWORD i = 1; i < count; ++i) {
    wchar_t name[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameExW(GetCurrentProcess(), modules[i], name, MAX_PATH), 0u);
    EXPECT_TRUE(contains(inventory.modulePaths(), lowered(name))) << toUtf8(lowered(name));
  }

  for (const std::u16string& path : inventory.modulePaths())
    EXPECT_EQ(path, asciiLowered(path)) << "stored lower-cased";
}

TEST(InventoryWin32, FindsAnotherProcessWithItsOwnDll) {
  const std::wstring directory = ownDirectory();
  // The process id in the name keeps concurrent runs from sharing one event.
  const std::wstring eventName = L"vorunda-inventory-probe-" + std::to_wstring(GetCurrentProcessId());
  // Manual reset and initially unsignaled, so the wait below ends only after the probe's SetEvent.
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
  ASSERT_TRUE(ready);
  std::wstring commandLine = L"\"" + directory + L"InventoryProbe.exe\" " + eventName;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &info))
      << GetLastError();
  const bool started = WaitForSingleObject(ready, 30000) == WAIT_OBJECT_0;

  ProcessInventory inventory(systemProcesses(), systemVolumes());
  // The inventory is built while the probe is still running; if the probe never signaled, build is
  // skipped.
  const uint32_t files = started ? inventory.build() : 0;

  // The probe is ended and every handle closed before any ASSERT, because a failed ASSERT returns
  // at once and would leave the probe running.
  TerminateProcess(info.hProcess, 0);
  WaitForSingleObject(info.hProcess, 10000);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  CloseHandle(ready);

  ASSERT_TRUE(started) << "the probe did not signal";
  ASSERT_GT(files, 0u);
  SCOPED_TRACE(listing(inventory));
  const std::u16string probe = lowered((directory + L"InventoryProbe.exe").c_str());
  const std::u16string probeDll = lowered((directory + L"InventoryProbeLib.dll").c_str());
  const auto& paths = inventory.modulePaths();
  auto image = std::find(paths.begin(), paths.end(), probe);
  auto dll = std::find(paths.begin(), paths.end(), probeDll);
  ASSERT_NE(image, paths.end()) << toUtf8(probe);
  ASSERT_NE(dll, paths.end()) << toUtf8(probeDll);
  EXPECT_LT(image, dll) << "a process's image comes before its modules";
}

}  // namespace
}  // namespace vorunda
