// The trace checks against the real registry and file system under Wine: traces planted
// in the prefix are found with their display texts, and nothing else is, in the views and
// folders the 32-bit program would see them in.
#include <windows.h>

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/file_probe.h"
#include "platform/registry.h"
#include "utils/text.h"
#include "platform/win32/wide.h"
#include "platform/wow64.h"
#include "scan/detection_list.h"
#include "scan/trace_checks.h"
#include "scan/trace_container.h"
#include "tools/traces/trace_container_writer.h"
#include "scan/trace_database.h"
#include "scan/location_token_table.h"
#include "scan/trace_record.h"

namespace vorunda {
namespace {

const wchar_t kPlantedKey[] = L"Software\\VorundaPlanted";

bool setString(HKEY root, const wchar_t* path, const wchar_t* name, const std::wstring& data,
               REGSAM view = 0) {
  HKEY key;
  if (RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_WRITE | view, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  LONG status = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                               DWORD((data.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

bool setBinary(HKEY root, const wchar_t* path, const wchar_t* name, size_t size) {
  HKEY key;
  if (RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  std::vector<BYTE> data(size, 0x5a);
  LONG status = RegSetValueExW(key, name, 0, REG_BINARY, data.data(), DWORD(size));
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

bool writeFile(const std::u16string& path) {
  HANDLE file = CreateFileW(wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  WriteFile(file, "MZ", 2, &written, nullptr);
  CloseHandle(file);
  return true;
}

class PlantedTraces : public testing::Test {
 protected:
  void SetUp() override {
    // Plant where the tokens point on this machine, as the 32-bit program reads them: the
    // prefix holds the 32-bit view's values that 64-bit Windows has.
    tokens.build(systemRegistry(), systemEnvironment(), thirtyTwoBitView().firstView);
    ASSERT_GT(tokens.lookup(u"programfilesdir", programFiles), 0u);
    ASSERT_EQ(toUtf8(programFiles), "C:\\Program Files (x86)");
    ASSERT_GT(tokens.lookup(u"temp", temp), 0u);
    folder = programFiles + u"\\VorundaPlanted";
    ASSERT_TRUE(CreateDirectoryW(wide(folder), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(writeFile(folder + u"\\planted.exe"));
    ASSERT_TRUE(writeFile(folder + u"\\locked.dll"));
    ASSERT_TRUE(writeFile(folder + u"\\written.dll"));
    ASSERT_TRUE(CreateDirectoryW(wide(folder + u"\\folder.exe"), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(writeFile(temp + u"\\vorunda_planted.tmp"));

    const std::wstring options = std::wstring(kPlantedKey) + L"\\Options";
    ASSERT_TRUE(setString(HKEY_CURRENT_USER, options.c_str(), L"Enabled", L"1"));
    ASSERT_TRUE(setString(HKEY_CURRENT_USER, options.c_str(), L"av ", L"on"));
    // 600 bytes do not fit the 520-byte buffer the check reads into.
    ASSERT_TRUE(setBinary(HKEY_CURRENT_USER, options.c_str(), L"Big", 600));
    ASSERT_TRUE(setBinary(HKEY_CURRENT_USER, options.c_str(), L"Fits", 520));
    ASSERT_TRUE(setString(HKEY_LOCAL_MACHINE, (std::wstring(kPlantedKey) + L"\\Machine").c_str(),
                          L"Version", L"2"));
  }

  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kPlantedKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, kPlantedKey);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kPlantedKey);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kPlantedKey);
    DeleteFileW(wide(folder + u"\\planted.exe"));
    DeleteFileW(wide(folder + u"\\locked.dll"));
    DeleteFileW(wide(folder + u"\\written.dll"));
    RemoveDirectoryW(wide(folder + u"\\folder.exe"));
    RemoveDirectoryW(wide(folder));
    DeleteFileW(wide(temp + u"\\vorunda_planted.tmp"));
  }

  LocationTokenTable tokens;
  std::u16string programFiles, temp, folder;
};

struct Located {
  std::u16string name;
  std::vector<std::u16string> locations;
  bool operator==(const Located& o) const { return name == o.name && locations == o.locations; }
};
void PrintTo(const Located& e, std::ostream* os) {
  *os << toUtf8(e.name) << " @";
  for (const auto& l : e.locations) *os << " [" << toUtf8(l) << "]";
}

TEST_F(PlantedTraces, AreFoundAndNothingElse) {
  const char* lines[] = {
      "6|Planted.File|programfilesdir+\\VorundaPlanted\\planted.exe",
      "6|Planted.Folder|programfilesdir+\\VorundaPlanted\\folder.exe",
      "6|Planted.Locked|programfilesdir+\\VorundaPlanted\\locked.dll",
      "6|Planted.Written|programfilesdir+\\VorundaPlanted\\written.dll",
      "6|Planted.Temp|temp+\\vorunda_planted.tmp",
      "6|Planted.Absent|programfilesdir+\\VorundaPlanted\\absent.exe",
      "6|Planted.Capital|ProgramFilesDir+\\VorundaPlanted\\planted.exe",  // never resolves
      "7|Planted.Value|HKEY_CURRENT_USER|\\Software\\VorundaPlanted\\Options|Enabled",
      "7|Planted.Blank|HKEY_CURRENT_USER|\\Software\\VorundaPlanted\\Options|av ",
      "7|Planted.NoBlank|HKEY_CURRENT_USER|\\Software\\VorundaPlanted\\Options|av",
      "7|Planted.Missing|HKEY_CURRENT_USER|\\Software\\VorundaPlanted\\Options|Missing",
      "7|Planted.Big|HKEY_CURRENT_USER|\\Software\\VorundaPlanted\\Options|Big",
      "7|Planted.Fits|HKEY_CURRENT_USER|\\Software\\VorundaPlanted\\Options|Fits",
      "7|Planted.Machine|HKEY_LOCAL_MACHINE\\|\\Software\\VorundaPlanted\\Machine|",
      "7|Planted.AbsentKey|HKEY_LOCAL_MACHINE|\\Software\\VorundaPlanted\\Nothing|",
      "7|Planted.BadHive|HKLM|\\Software\\VorundaPlanted\\Machine|",
      "7|planted.value|HKEY_CURRENT_USER|Software\\VorundaPlanted\\Options|",
  };
  // The database as the scan loads it: a container made by the container builder, its
  // token table read from this machine.
  std::string joined;
  for (const char* line : lines) joined += std::string(line) + "\r\n";
  const uint32_t count = uint32_t(std::size(lines));
  std::vector<uint8_t> container = buildTraceContainer(joined, count);
  // The x86_64 build looks at the machine as the 32-bit program on 64-bit Windows does.
  ASSERT_EQ(sizeof(void*), 8u);
  const MachineView view = thirtyTwoBitView();
  EXPECT_TRUE(view.wow64);
  EXPECT_EQ(view.firstView, RegistryView::Wow64_32);
  TraceDatabase database;
  ASSERT_EQ(database.load(container.data(), container.size(), systemRegistry(),
                          systemEnvironment(), view.firstView),
            count);

  // Held open without sharing while the checks run.
  HANDLE locked = CreateFileW(wide(folder + u"\\locked.dll"), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  // Open for writing by someone who shares everything: a reader that shares only reading
  // cannot join.
  HANDLE written = CreateFileW(wide(folder + u"\\written.dll"), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(written, INVALID_HANDLE_VALUE);

  ScanProgress progress;
  progress.counters.tracesTotal = uint32_t(database.recordCount());
  DetectionList detections(progress);
  std::ostringstream diagnostics;
  TraceCheckSystem system{systemRegistry(), systemFileProbe(), view, diagnostics};
  runTraceChecks(database, system, progress, detections);
  CloseHandle(locked);
  CloseHandle(written);

  std::vector<Located> found;
  for (const Detection* d = detections.first(); d; d = d->next()) {
    EXPECT_EQ(d->risk(), RiskLevel::Medium);
    EXPECT_EQ(d->source(), DetectionSource::Trace);
    Located entry{d->name(), {}};
    for (const DetectionLocation* l = d->firstLocation(); l; l = l->next())
      entry.locations.push_back(l->text());
    found.push_back(entry);
  }
  // HKCU\Software is one key in both views, so each of its hits counts twice; the HKLM key
  // was written by this 64-bit process and exists in the 64-bit view only. A value longer
  // than the 520-byte buffer exists.
  const std::u16string options = u"HKEY_CURRENT_USER\\Software\\VorundaPlanted\\Options";
  const std::vector<Located> expected = {
      {u"Planted.File", {folder + u"\\planted.exe"}},
      {u"Planted.Temp", {temp + u"\\vorunda_planted.tmp"}},
      {u"Planted.Value", {options + u"Enabled", options + u"Enabled", options, options}},
      {u"Planted.Blank", {options + u"av ", options + u"av "}},
      {u"Planted.Big", {options + u"Big", options + u"Big"}},
      {u"Planted.Fits", {options + u"Fits", options + u"Fits"}},
      {u"Planted.Machine", {u"HKEY_LOCAL_MACHINE\\Software\\VorundaPlanted\\Machine"}},
  };
  EXPECT_EQ(found, expected);
  EXPECT_EQ(progress.counters.objectsDetected, 13u);
  EXPECT_EQ(progress.counters.detectionCount, 7u);
  EXPECT_EQ(progress.counters.traceDetectionCount, 7u);
  EXPECT_EQ(progress.counters.tracesScanned, 15u);  // the capital token and the bad hive skip
  EXPECT_EQ(progress.counters.progressPercent, 30u);
  EXPECT_EQ(progress.scannedItemText.get(), u"HKEY_CURRENT_USER\\Software\\VorundaPlanted\\Options");
  EXPECT_EQ(diagnostics.str(),
            "invalid registry key: 7|Planted.BadHive|HKLM\n"
            "Failed to get key, trace number: 15\n");
}

// A trace only in the 32-bit view, one only in the 64-bit view, one in a key both views
// share, and a file under SysWOW64 named by a system-folder trace: each is found in the
// view the 32-bit program finds it in, the shared key twice; a file that exists only in the
// real System32 is not found, since the 32-bit program's open lands in SysWOW64.
class ViewsAndRedirection : public testing::Test {
 protected:
  void SetUp() override {
    view = thirtyTwoBitView();
    ASSERT_FALSE(view.wow64Folder.empty());
    ASSERT_TRUE(setString(HKEY_LOCAL_MACHINE, L"Software\\VorundaViews\\Only32", L"Run", L"a",
                          KEY_WOW64_32KEY));
    ASSERT_TRUE(setString(HKEY_LOCAL_MACHINE, L"Software\\VorundaViews\\Only64", L"Run", L"b",
                          KEY_WOW64_64KEY));
    ASSERT_TRUE(setString(HKEY_LOCAL_MACHINE, L"SYSTEM\\VorundaViews", L"Shared", L"c"));
    ASSERT_TRUE(CreateDirectoryW(wide(view.wow64Folder), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(writeFile(view.wow64Folder + u"\\vorunda_views32.sys"));
    ASSERT_TRUE(writeFile(view.systemFolder + u"\\vorunda_views64.sys"));
  }
  void TearDown() override {
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"Software\\VorundaViews\\Only32", KEY_WOW64_32KEY, 0);
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"Software\\VorundaViews", KEY_WOW64_32KEY, 0);
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"Software\\VorundaViews\\Only64", KEY_WOW64_64KEY, 0);
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"Software\\VorundaViews", KEY_WOW64_64KEY, 0);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"SYSTEM\\VorundaViews");
    DeleteFileW(wide(view.wow64Folder + u"\\vorunda_views32.sys"));
    DeleteFileW(wide(view.systemFolder + u"\\vorunda_views64.sys"));
  }
  MachineView view;
};

TEST_F(ViewsAndRedirection, EachTraceIsFoundWhereThe32BitProgramFindsIt) {
  const char* lines[] = {
      "7|Views.Only32|HKEY_LOCAL_MACHINE|\\Software\\VorundaViews\\Only32|Run",
      "7|Views.Only64|HKEY_LOCAL_MACHINE|\\Software\\VorundaViews\\Only64|Run",
      "7|Views.Shared|HKEY_LOCAL_MACHINE|\\SYSTEM\\VorundaViews|Shared",
      "6|Views.SysWow64|systemroot+\\system32\\vorunda_views32.sys",
      "6|Views.System32Only|systemroot+\\system32\\vorunda_views64.sys",
  };
  std::string joined;
  for (const char* line : lines) joined += std::string(line) + "\r\n";
  std::vector<uint8_t> container = buildTraceContainer(joined, uint32_t(std::size(lines)));
  TraceDatabase database;
  ASSERT_EQ(database.load(container.data(), container.size(), systemRegistry(),
                          systemEnvironment(), view.firstView),
            std::size(lines));
  // systemroot comes from the 32-bit view's Windows NT\CurrentVersion.
  std::u16string systemRoot;
  ASSERT_GT(database.tokens().lookup(u"systemroot", systemRoot), 0u);

  ScanProgress progress;
  progress.counters.tracesTotal = uint32_t(database.recordCount());
  DetectionList detections(progress);
  std::ostringstream diagnostics;
  TraceCheckSystem system{systemRegistry(), systemFileProbe(), view, diagnostics};
  runTraceChecks(database, system, progress, detections);

  std::vector<Located> found;
  for (const Detection* d = detections.first(); d; d = d->next()) {
    Located entry{d->name(), {}};
    for (const DetectionLocation* l = d->firstLocation(); l; l = l->next())
      entry.locations.push_back(l->text());
    found.push_back(entry);
  }
  const std::vector<Located> expected = {
      {u"Views.Only32", {u"HKEY_LOCAL_MACHINE\\Software\\VorundaViews\\Only32Run"}},
      {u"Views.Only64", {u"HKEY_LOCAL_MACHINE\\Software\\VorundaViews\\Only64Run"}},
      {u"Views.Shared",
       {u"HKEY_LOCAL_MACHINE\\SYSTEM\\VorundaViewsShared", u"HKEY_LOCAL_MACHINE\\SYSTEM\\VorundaViewsShared"}},
      {u"Views.SysWow64", {systemRoot + u"\\system32\\vorunda_views32.sys"}},
  };
  EXPECT_EQ(found, expected);
  EXPECT_EQ(progress.counters.objectsDetected, 5u);
  EXPECT_EQ(diagnostics.str(), "");
}

}  // namespace
}  // namespace vorunda
