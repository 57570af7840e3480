// The trace checks by listing against the per-trace checks under Wine: random trees of
// folders, files, keys and values (HKCU and HKLM, both registry views, mixed case, short
// names, trailing dots and blanks, letters beyond ASCII, a key that cannot be listed and
// one that vanishes between its parent's listing and its own) and random traces drawn
// from them and beside them. Both ways must give the same detections in the same order,
// the same progress steps and the same counters.
//
// The seeds are 1 to 4, or VORUNDA_TREE_SEEDS=FIRST:COUNT (the fuzz script's long run).
#include <windows.h>

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_probe.h"
#include "platform/registry.h"
#include "utils/text.h"
#include "platform/tree_listing.h"
#include "platform/win32/wide.h"
#include "platform/wow64.h"
#include "scan/detection_list.h"
#include "scan/location_token_table.h"
#include "scan/trace_checks.h"
#include "scan/trace_record.h"

namespace vorunda {
namespace {

const std::u16string kFolderRoot = u"C:\\VorundaTree";
const std::u16string kSystemName = u"VorundaTree";
const wchar_t kKeyRoot[] = L"Software\\VorundaTree";

// The real listings, except that a folder or key whose name starts with "locked" cannot
// be listed (access denied) and one whose name starts with "vanish" is gone when its own
// listing comes (it vanished after its parent's): the trace's own test must decide below
// both.
class FaultyListing final : public TreeListing {
 public:
  bool listFolder(const std::u16string& folder, std::vector<ListedEntry>& entries) override {
    if (refused(folder)) return false;
    return systemTreeListing().listFolder(folder, entries);
  }
  bool listKey(RegistryHive hive, const std::u16string& path, RegistryView view,
               std::vector<std::u16string>& subkeys, std::vector<std::u16string>& values) override {
    if (refused(path)) return false;
    return systemTreeListing().listKey(hive, path, view, subkeys, values);
  }

 private:
  static bool refused(const std::u16string& path) {
    std::u16string last = asciiLowered(path.substr(path.rfind(u'\\') + 1));
    return last.rfind(u"locked", 0) == 0 || last.rfind(u"vanish", 0) == 0;
  }
};

// Names of the trees: plain, with capitals, a short-name tilde, blanks and dots inside,
// letters beyond ASCII (lower and upper case), names that a listing cannot compare.
const char16_t* const kNames[] = {
    u"alpha",     u"Beta",       u"GAMMA",        u"setup.exe", u"Read Me.txt",
    u"PROGRA~1",  u"r\u00e4tsel", u"\u00c4PFEL",  u"\u03a9mega", u"stra\u00dfe",
    u"a.b.c",     u"lockedBox",  u"vanishing",    u"x",         u"Data_1",
};

std::u16string randomName(std::mt19937& random) {
  std::u16string name = kNames[random() % std::size(kNames)];
  if (random() % 3 == 0) name += char16_t(u'0' + random() % 10);
  return name;
}

struct PlantedKey {
  HKEY hive;
  std::u16string hiveName;  // as trace records name it
  std::u16string path;      // below the hive
};

struct Tree {
  std::vector<std::u16string> files;    // paths as traces name them
  std::vector<std::u16string> folders;
  std::vector<PlantedKey> keys;
  std::vector<std::pair<PlantedKey, std::u16string>> values;
};

bool makeFile(const std::u16string& path) {
  HANDLE file = CreateFileW(wide(u"\\\\?\\" + path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool makeFolder(const std::u16string& path) {
  return CreateDirectoryW(wide(u"\\\\?\\" + path), nullptr) ||
         GetLastError() == ERROR_ALREADY_EXISTS;
}

void removeTree(const std::u16string& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(wide(u"\\\\?\\" + folder + u"\\*"), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::u16string name = utf16(found.cFileName);
      if (name == u"." || name == u"..") continue;
      std::u16string path = folder + u"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        removeTree(path);
      else
        DeleteFileW(wide(u"\\\\?\\" + path));
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(wide(u"\\\\?\\" + folder));
}

std::u16string windowsFolder() {
  wchar_t buffer[MAX_PATH];
  UINT length = GetSystemWindowsDirectoryW(buffer, MAX_PATH);
  return std::u16string(utf16(buffer), length);
}

void removeKeys() {
  for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    for (REGSAM view : {REGSAM(KEY_WOW64_32KEY), REGSAM(KEY_WOW64_64KEY)}) {
      HKEY software;
      if (RegOpenKeyExW(hive, L"Software", 0, KEY_ALL_ACCESS | view, &software) != ERROR_SUCCESS)
        continue;
      RegDeleteTreeW(software, L"VorundaTree");
      RegCloseKey(software);
    }
  }
}

// Plants a random tree of folders and files under `root` (what traces name `traceRoot`).
void plantFolders(std::mt19937& random, const std::u16string& root,
                  const std::u16string& traceRoot, int depth, Tree& tree) {
  const int count = 2 + int(random() % 4);
  for (int i = 0; i < count; ++i) {
    std::u16string name = randomName(random);
    // Trailing dots and blanks exist only through the "\\?\" form.
    if (random() % 8 == 0) name += random() % 2 ? u"." : u" ";
    if (depth < 3 && random() % 2) {
      if (!makeFolder(root + u"\\" + name)) continue;
      tree.folders.push_back(traceRoot + u"\\" + name);
      plantFolders(random, root + u"\\" + name, traceRoot + u"\\" + name, depth + 1, tree);
    } else if (makeFile(root + u"\\" + name)) {
      tree.files.push_back(traceRoot + u"\\" + name);
    }
  }
}

void plantKeys(std::mt19937& random, const PlantedKey& parent, int depth, Tree& tree) {
  const int count = 2 + int(random() % 4);
  for (int i = 0; i < count; ++i) {
    PlantedKey key = parent;
    std::u16string name = randomName(random);
    if (random() % 8 == 0) name += random() % 2 ? u"." : u" ";
    key.path += u"\\" + name;
    // In the 32-bit view, the 64-bit one or both.
    const int views = 1 + int(random() % 3);
    bool made = false;
    for (REGSAM view : {REGSAM(KEY_WOW64_32KEY), REGSAM(KEY_WOW64_64KEY)}) {
      if (!(views & (view == KEY_WOW64_32KEY ? 1 : 2))) continue;
      HKEY handle;
      if (RegCreateKeyExW(key.hive, wide(key.path), 0, nullptr, 0, KEY_WRITE | view, nullptr,
                          &handle, nullptr) != ERROR_SUCCESS)
        continue;
      made = true;
      const int valueCount = int(random() % 3);
      for (int v = 0; v < valueCount; ++v) {
        std::u16string value = randomName(random);
        const wchar_t data[] = L"1";
        if (RegSetValueExW(handle, wide(value), 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                           sizeof data) == ERROR_SUCCESS)
          tree.values.push_back({key, value});
      }
      RegCloseKey(handle);
    }
    if (!made) continue;
    tree.keys.push_back(key);
    if (depth < 3 && random() % 2) plantKeys(random, key, depth + 1, tree);
  }
}

// A variant of a planted path as a trace might name it.
std::u16string variant(std::mt19937& random, std::u16string path, size_t fixedPrefix) {
  std::u16string tail = path.substr(fixedPrefix);
  switch (random() % 9) {
    case 0:
    case 1:
      break;  // as planted
    case 2:   // capitals flipped
      for (char16_t& c : tail)
        if (random() % 2) c = c >= u'a' && c <= u'z' ? char16_t(c - 32) : asciiLower(c);
      break;
    case 3:  // beyond-ASCII letters in the other case
      for (char16_t& c : tail)
        if (c == u'\u00e4') c = u'\u00c4'; else if (c == u'\u00c4') c = u'\u00e4';
        else if (c == u'\u03a9') c = u'\u03c9';
      break;
    case 4:  // a trailing dot or blank the system may strip
      tail += random() % 2 ? u"." : u" ";
      break;
    case 5:  // a name that is not there
      tail = tail.substr(0, tail.rfind(u'\\') + 1) + u"missing" + char16_t(u'0' + random() % 10);
      break;
    case 6:  // below the last name
      tail += u"\\deeper";
      break;
    case 7:  // a wildcard in the last name
      if (!tail.empty() && tail.back() != u'\\') tail.back() = random() % 2 ? u'*' : u'?';
      break;
    default:  // a short name's form
      tail = tail.substr(0, tail.rfind(u'\\') + 1) + u"PROGRA~" + char16_t(u'1' + random() % 2);
      break;
  }
  return path.substr(0, fixedPrefix) + tail;
}

template <typename T>
const T& pick(std::mt19937& random, const std::vector<T>& items) {
  return items[random() % items.size()];
}

std::vector<TraceRecord> randomTraces(std::mt19937& random, const Tree& tree) {
  std::vector<TraceRecord> records;
  const size_t count = 250;
  const std::u16string system = windowsFolder() + u"\\System32\\" + kSystemName;
  for (size_t i = 0; i < count; ++i) {
    const std::u16string name = u"Tree." + std::u16string(1, char16_t(u'A' + random() % 20));
    switch (random() % 5) {
      case 0:
      case 1: {
        const std::u16string& path = random() % 4 ? pick(random, tree.files) : pick(random, tree.folders);
        records.emplace_back(u"6|" + name + u"|" + variant(random, path, 3));
        break;
      }
      case 2: {
        const auto& kv = pick(random, tree.values);
        std::u16string value = kv.second;
        if (random() % 3 == 0) value = variant(random, value, 0);
        records.emplace_back(u"7|" + name + u"|" + kv.first.hiveName + u"|\\" + kv.first.path +
                             u"|" + value);
        break;
      }
      case 3: {
        const PlantedKey& key = pick(random, tree.keys);
        records.emplace_back(u"7|" + name + u"|" + key.hiveName + u"|\\" +
                             variant(random, key.path, 9) + u"|");
        break;
      }
      default:  // devices, the system folder and paths beside the trees
        const char16_t* const odd[] = {u"\\nul", u"\\NUL.txt", u"\\..\\VorundaTree", u"\\.",
                                       u"\\\\alpha", u"\\con"};
        records.emplace_back(u"6|" + name + u"|" + (random() % 2 ? kFolderRoot : system) +
                             odd[random() % std::size(odd)]);
        break;
    }
  }
  return records;
}

struct Outcome {
  std::vector<std::u16string> detections;  // name, then each location
  std::vector<std::u16string> steps;
  std::vector<uint32_t> counters;
  std::string diagnostics;
  TraceCallCounts calls;
};

class StepRecorder final : public ScanObserver {
 public:
  explicit StepRecorder(const ScanProgress& progress) : progress_(progress) {}
  void viewsChanged(uint32_t views) override {
    if (views & kTracesPanelView) steps.push_back(progress_.scannedItemText.get());
  }
  std::vector<std::u16string> steps;

 private:
  const ScanProgress& progress_;
};

Outcome scan(const std::vector<TraceRecord>& records, TreeListing* listing) {
  const MachineView view = thirtyTwoBitView();
  LocationTokenTable tokens;
  ScanProgress progress;
  progress.counters.tracesTotal = uint32_t(records.size());
  StepRecorder recorder(progress);
  progress.setObserver(&recorder);
  DetectionList detections(progress);
  std::ostringstream diagnostics;
  TraceCheckSystem system{systemRegistry(), systemFileProbe(), view, diagnostics, listing};
  Outcome outcome;
  outcome.calls = runTraceChecks(records, tokens, system, progress, detections);
  progress.setObserver(nullptr);
  for (const Detection* d = detections.first(); d; d = d->next()) {
    outcome.detections.push_back(u"= " + d->name());
    for (const DetectionLocation* l = d->firstLocation(); l; l = l->next())
      outcome.detections.push_back(l->text());
  }
  outcome.steps = recorder.steps;
  const ScanCounters& c = progress.counters;
  outcome.counters = {c.progressPercent, c.tracesScanned, c.objectsDetected, c.detectionCount,
                      c.traceDetectionCount};
  outcome.diagnostics = diagnostics.str();
  return outcome;
}

std::vector<uint32_t> seeds() {
  wchar_t buffer[64];
  DWORD length = GetEnvironmentVariableW(L"VORUNDA_TREE_SEEDS", buffer, 64);
  uint32_t first = 1, count = 4;
  if (length > 0 && length < 64) {
    std::string text = toUtf8(std::u16string(utf16(buffer), length));
    size_t colon = text.find(':');
    first = uint32_t(std::stoul(text.substr(0, colon)));
    if (colon != std::string::npos) count = uint32_t(std::stoul(text.substr(colon + 1)));
  }
  std::vector<uint32_t> list;
  for (uint32_t i = 0; i < count; ++i) list.push_back(first + i);
  return list;
}

class ListingScan : public testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  void clear() {
    removeTree(kFolderRoot);
    const std::u16string windows = windowsFolder();
    removeTree(windows + u"\\SysWOW64\\" + kSystemName);
    removeTree(windows + u"\\System32\\" + kSystemName);
    removeKeys();
  }
};

TEST_F(ListingScan, GivesWhatThePerTraceScanGives) {
  const std::u16string windows = windowsFolder();
  uint32_t hits = 0, ruledOut = 0, fallbacks = 0, listingFailures = 0;
  for (uint32_t seed : seeds()) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    clear();
    std::mt19937 random(seed);
    Tree tree;
    ASSERT_TRUE(makeFolder(kFolderRoot));
    plantFolders(random, kFolderRoot, kFolderRoot, 0, tree);
    // The 32-bit program's System32 is SysWOW64; the 64-bit System32 holds a decoy tree
    // that only a listing in the wrong folder would see.
    ASSERT_TRUE(makeFolder(windows + u"\\SysWOW64\\" + kSystemName));
    ASSERT_TRUE(makeFolder(windows + u"\\System32\\" + kSystemName));
    plantFolders(random, windows + u"\\SysWOW64\\" + kSystemName,
                 windows + u"\\System32\\" + kSystemName, 1, tree);
    Tree decoy;
    plantFolders(random, windows + u"\\System32\\" + kSystemName,
                 windows + u"\\System32\\" + kSystemName, 1, decoy);
    tree.files.insert(tree.files.end(), decoy.files.begin(), decoy.files.end());
    for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      PlantedKey root{hive,
                      hive == HKEY_CURRENT_USER ? u"HKEY_CURRENT_USER" : u"HKEY_LOCAL_MACHINE",
                      utf16(kKeyRoot)};
      plantKeys(random, root, 0, tree);
    }
    ASSERT_FALSE(tree.files.empty());
    ASSERT_FALSE(tree.folders.empty());
    ASSERT_FALSE(tree.values.empty());

    const std::vector<TraceRecord> records = randomTraces(random, tree);
    const Outcome perTrace = scan(records, nullptr);
    FaultyListing listing;
    const Outcome listed = scan(records, &listing);

    EXPECT_EQ(listed.detections, perTrace.detections);
    EXPECT_EQ(listed.steps, perTrace.steps);
    EXPECT_EQ(listed.counters, perTrace.counters);
    EXPECT_EQ(listed.diagnostics, perTrace.diagnostics);
    EXPECT_EQ(perTrace.calls.listings, 0u);
    EXPECT_EQ(perTrace.calls.ruledOut, 0u);
    EXPECT_EQ(listed.calls.traceTests + listed.calls.ruledOut, perTrace.calls.traceTests);
    hits += perTrace.counters[2];
    ruledOut += listed.calls.ruledOut;
    fallbacks += listed.calls.fallbacks;
    listingFailures += listed.calls.listingFailures;
  }
  // The comparison means something only when the trees were found and the listings
  // decided: hits exist, misses were ruled out without calls, and the cases a listing
  // cannot settle went to the trace's own test.
  EXPECT_GT(hits, 0u);
  EXPECT_GT(ruledOut, 0u);
  EXPECT_GT(fallbacks, 0u);
  EXPECT_GT(listingFailures, 0u);
}

}  // namespace
}  // namespace vorunda
