// The shipped trace container: natively the committed file, under Wine the resource inside
// the built program, loaded against the real registry and file system of a clean prefix.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/wow64.h"
#include "scan/trace_database.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/environment.h"
#include "platform/registry.h"
#include "utils/text.h"
#include "platform/win32/wide.h"
#else
#include "scan/fake_registry.h"
#endif

namespace vorunda {
namespace {

// The exact record count of the shipped container. The tests below fail if the container changes
// size.
constexpr size_t kShippedRecords = 53743;

#ifdef _WIN32
// The TRACE_SIGNATURES resource of the built program, read from its file.
std::vector<uint8_t> shippedContainer() {
  // VORUNDA_EXE is a path with forward slashes. Under Wine the Z: drive maps the host root, so it
  // is prefixed with "Z:" and its slashes are turned into backslashes.
  std::u16string path = u"Z:" + fromUtf8(VORUNDA_EXE);
  for (auto& c : path)
    if (c == u'/') c = u'\\';
  // Loaded as a data file, so its resources can be read without running any of its code.
  HMODULE module = LoadLibraryExW(wide(path), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return {};
  std::vector<uint8_t> bytes;
  HRSRC found = FindResourceW(module, L"IDR_TRACE_SIGNATURES", L"TRACE_SIGNATURES");
  if (found) {
    HGLOBAL loaded = LoadResource(module, found);
    DWORD size = SizeofResource(module, found);
    auto* data = static_cast<const uint8_t*>(LockResource(loaded));
    // If any step fails, bytes stay empty, and the container size assertion in the first test
    // fails.
    if (data) bytes.assign(data, data + size);
  }
  // The bytes are copied out before FreeLibrary, because the resource memory belongs to the
  // module.
  FreeLibrary(module);
  return bytes;
}
Registry& testRegistry() { return systemRegistry(); }
Environment& testEnvironment() { return systemEnvironment(); }
#else
std::vector<uint8_t> shippedContainer() {
  std::ifstream in(VORUNDA_TRACES_BIN, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
// Natively the registry and environment are empty fakes, so the database loads with only the
// fallback token entries.
Registry& testRegistry() {
  static FakeRegistry registry;
  return registry;
}
Environment& testEnvironment() {
  static FakeEnvironment environment;
  return environment;
}
#endif

class ShippedTraces : public testing::Test {
 protected:
  // The container and database are made once for the whole suite, through static pointers, and are
  // shared by every test.
  static void SetUpTestSuite() {
    container = new std::vector<uint8_t>(shippedContainer());
    database = new TraceDatabase;
    database->load(container->data(), container->size(), testRegistry(), testEnvironment(),
                   thirtyTwoBitView().firstView);
  }
  static void TearDownTestSuite() {
    // The database is released before it and the container it was loaded from are deleted.
    database->release();
    delete database;
    delete container;
  }
  static std::vector<uint8_t>* container;
  static TraceDatabase* database;
};
std::vector<uint8_t>* ShippedTraces::container;
TraceDatabase* ShippedTraces::database;

TEST_F(ShippedTraces, VerifiesAndLoadsEveryRecord) {
  ASSERT_GT(container->size(), 136u);
  EXPECT_TRUE(TraceDatabase::verifyContainer(container->data(), container->size()));
  ASSERT_EQ(database->recordCount(), kShippedRecords);
  EXPECT_EQ(traceKind(database->record(0)), kFileTraceKind);
  EXPECT_EQ(database->record(0).text().substr(0, 2), u"6|");
  EXPECT_EQ(traceKind(database->record(kShippedRecords - 1)), kRegistryTraceKind);

  // Besides the kind counts, the loop checks that the container holds the odd forms the readers
  // are tested for: a hive with a trailing blank, one with a trailing backslash, and the value
  // name "av ".
  size_t files = 0, keys = 0, trailingBlankHive = 0, trailingBackslashHive = 0, avValue = 0;
  for (size_t i = 0; i < database->recordCount(); ++i) {
    const TraceRecord& record = database->record(i);
    int kind = traceKind(record);
    files += kind == kFileTraceKind;
    keys += kind == kRegistryTraceKind;
    if (kind != kRegistryTraceKind) continue;
    std::u16string_view text = record.text();
    trailingBlankHive += text.find(u"|HKEY_LOCAL_MACHINE |") != std::u16string_view::npos;
    trailingBackslashHive += text.find(u"|HKEY_LOCAL_MACHINE\\|") != std::u16string_view::npos;
    avValue += traceValueName(record) == u"av ";
  }
  // 28211 + 25532 = 53743, so every record is either a file trace or a registry trace.
  EXPECT_EQ(files, 28211u);
  EXPECT_EQ(keys, 25532u);
  EXPECT_GE(trailingBlankHive, 1u);
  EXPECT_GE(trailingBackslashHive, 1u);
  EXPECT_GE(avValue, 1u);
}

#ifdef _WIN32
// A value as the 32-bit program reads it: in the 32-bit view.
std::u16string registryText(HKEY hive, const wchar_t* path, const wchar_t* name) {
  // 260 wide characters is 520 bytes, the same limit the table uses for values. The buffer starts
  // zeroed.
  wchar_t data[260] = {};
  DWORD size = sizeof data;
  HKEY key = nullptr;
  if (RegOpenKeyExW(hive, path, 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS) return {};
  LONG status = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? std::u16string(utf16(data)) : std::u16string();
}

TEST_F(ShippedTraces, TokensResolveToTheFoldersThisSystemReports) {
  std::u16string programFiles = registryText(
      HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", L"ProgramFilesDir");
  // The prefix holds the 32-bit view that 64-bit Windows has.
  ASSERT_EQ(toUtf8(programFiles), "C:\\Program Files (x86)");
  wchar_t temp[260] = {};
  // The length excludes the NUL and includes the trailing backslash. tempLength - 1 drops the
  // backslash, as the table's temp entry does.
  DWORD tempLength = GetTempPathW(260, temp);
  ASSERT_GT(tempLength, 1u);
  wchar_t profile[260] = {};
  ASSERT_GT(GetEnvironmentVariableW(L"USERPROFILE", profile, 260), 0u);

  const struct {
    const char16_t* token;
    std::u16string folder;
  } cases[] = {
      {u"programfilesdir", programFiles},
      {u"temp", std::u16string(utf16(temp), tempLength - 1)},
      {u"userprofile", std::u16string(utf16(profile))},
      {u"ProgramFilesDir", u""},
      {u"SystemRoot", u""},
      {u"Temp", u""},
  };
  // Capitalised tokens must resolve to nothing, with an empty folder and length 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(toUtf8(c.token));
    std::u16string folder;
    EXPECT_EQ(database->tokens().lookup(c.token, folder), c.folder.size());
    EXPECT_EQ(folder, c.folder);
  }
  std::u16string path;
  ASSERT_TRUE(traceFilePath(TraceRecord(u"6|n|programfilesdir+\\Qorba\\qorba.exe"),
                            database->tokens(), path));
  EXPECT_EQ(path, programFiles + u"\\Qorba\\qorba.exe");
}

// A clean Windows has none of the shipped traces: every file trace that resolves fails to
// open for reading where the 32-bit program's open lands, and no named key or value exists
// in either view.
TEST_F(ShippedTraces, CleanSystemHasNoneOfTheTraces) {
  Registry& registry = systemRegistry();
  const MachineView machine = thirtyTwoBitView();
  std::vector<std::u16string> hits;
  std::ostringstream quiet;  // lines about malformed records, not judged here
  // Registry traces are counted only if their hive is known and their key path is not empty. The
  // 25532 expected below means every registry record in the container passes both.
  size_t filesTested = 0, keysTested = 0;
  for (size_t i = 0; i < database->recordCount(); ++i) {
    const TraceRecord& record = database->record(i);
    int kind = traceKind(record);
    if (kind == kFileTraceKind) {
      std::u16string path;
      if (!traceFilePath(record, database->tokens(), path)) continue;
      ++filesTested;
      HANDLE file = CreateFileW(wide(redirectedPath(machine, path)), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        hits.push_back(path);
      }
    } else if (kind == kRegistryTraceKind) {
      RegistryHive hive;
      std::u16string keyPath = traceKeyPath(record);
      if (!traceHive(record, hive, quiet) || keyPath.empty()) continue;
      ++keysTested;
      for (RegistryView view : {machine.firstView, RegistryView::Wow64_64}) {
        RegistryKey key = registry.openKey(hive, keyPath, view);
        if (!key) continue;
        std::u16string value = traceValueName(record);
        uint32_t type = 0;
        std::u16string data;
        // With no value name, the key's existence alone counts as a hit.
        const long status = value.empty() ? kRegistrySuccess
                                          : registry.queryValue(key, value, 520, type, data);
        if (status == kRegistrySuccess || status == kRegistryMoreData)
          hits.push_back(traceDisplayText(record));
        registry.closeKey(key);
      }
    }
  }
  EXPECT_GT(filesTested, 20000u);
  EXPECT_EQ(keysTested, 25532u);
  // gtest builds the message only on failure, so hits.front() is read only when hits is not empty.
  EXPECT_TRUE(hits.empty()) << hits.size() << " hits, the first: " << toUtf8(hits.front());
}
#endif

}  // namespace
}  // namespace vorunda
