// The trace checks against the real registry and file system under Wine: traces planted
// in the prefix are found with their display texts, and nothing else is.
#include <windows.h>

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/file_probe.h"
#include "platform/registry.h"
#include "platform/text.h"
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

bool setString(HKEY root, const wchar_t* path, const wchar_t* name, const std::wstring& data) {
  HKEY key;
  if (RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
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
    // Plant where the tokens point on this machine.
    tokens.build(systemRegistry(), systemEnvironment());
    ASSERT_GT(tokens.lookup(u"programfilesdir", programFiles), 0u);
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
  TraceDatabase database;
  ASSERT_EQ(database.load(container.data(), container.size(), systemRegistry(),
                          systemEnvironment()),
            count);

  // A 64-bit process has a single registry view.
  ASSERT_EQ(sizeof(void*), 8u);
  EXPECT_FALSE(processIsWow64());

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
  TraceCheckSystem system{systemRegistry(), systemFileProbe(), processIsWow64(), diagnostics};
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
  const std::vector<Located> expected = {
      {u"Planted.File", {folder + u"\\planted.exe"}},
      {u"Planted.Temp", {temp + u"\\vorunda_planted.tmp"}},
      {u"Planted.Value",
       {u"HKEY_CURRENT_USER\\Software\\VorundaPlanted\\OptionsEnabled",
        u"HKEY_CURRENT_USER\\Software\\VorundaPlanted\\Options"}},
      {u"Planted.Blank", {u"HKEY_CURRENT_USER\\Software\\VorundaPlanted\\Optionsav "}},
      {u"Planted.Fits", {u"HKEY_CURRENT_USER\\Software\\VorundaPlanted\\OptionsFits"}},
      {u"Planted.Machine", {u"HKEY_LOCAL_MACHINE\\Software\\VorundaPlanted\\Machine"}},
  };
  EXPECT_EQ(found, expected);
  EXPECT_EQ(progress.counters.objectsDetected, 7u);
  EXPECT_EQ(progress.counters.detectionCount, 6u);
  EXPECT_EQ(progress.counters.traceDetectionCount, 6u);
  EXPECT_EQ(progress.counters.tracesScanned, 15u);  // the capital token and the bad hive skip
  EXPECT_EQ(progress.counters.progressPercent, 30u);
  EXPECT_EQ(progress.scannedItemText.get(), u"HKEY_CURRENT_USER\\Software\\VorundaPlanted\\Options");
  EXPECT_EQ(diagnostics.str(),
            "invalid registry key: 7|Planted.BadHive|HKLM\n"
            "Failed to get key, trace number: 15\n");
}

}  // namespace
}  // namespace vorunda
