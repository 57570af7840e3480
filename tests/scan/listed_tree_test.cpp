// What the listings decide about traces, over a listing double: misses without a call,
// candidates for the trace's own test, and every case a listing cannot settle left to it.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "utils/text.h"
#include "scan/listed_tree.h"

namespace vorunda {
namespace {

constexpr auto HKLM = RegistryHive::LocalMachine;
constexpr auto View32 = RegistryView::Wow64_32;
constexpr auto View64 = RegistryView::Wow64_64;

// Folders and keys by their path, which compares without regard to A-Z case as the
// system's does; everything else does not list. Counts the listings of each path.
class ListingDouble final : public TreeListing {
 public:
  bool listFolder(const std::u16string& folder, std::vector<ListedEntry>& entries) override {
    ++folderCalls[asciiLowered(folder)];
    for (const auto& [path, listed] : folders) {
      if (!equalsIgnoreAsciiCase(path, folder)) continue;
      entries = listed;
      return true;
    }
    return false;
  }
  bool listKey(RegistryHive hive, const std::u16string& path, RegistryView view,
               std::vector<std::u16string>& subkeys, std::vector<std::u16string>& values) override {
    ++keyCalls[{hive, asciiLowered(path), view}];
    for (const auto& [id, listed] : keys) {
      if (std::get<0>(id) != hive || std::get<2>(id) != view ||
          !equalsIgnoreAsciiCase(std::get<1>(id), path))
        continue;
      subkeys = listed.first;
      values = listed.second;
      return true;
    }
    return false;
  }

  std::map<std::u16string, std::vector<ListedEntry>> folders;
  using KeyId = std::tuple<RegistryHive, std::u16string, RegistryView>;
  std::map<KeyId, std::pair<std::vector<std::u16string>, std::vector<std::u16string>>> keys;
  std::map<std::u16string, int> folderCalls;
  std::map<KeyId, int> keyCalls;
};

const char* text(ListedPresence presence) {
  switch (presence) {
    case ListedPresence::Absent: return "absent";
    case ListedPresence::Candidate: return "candidate";
    case ListedPresence::Undecided: return "undecided";
  }
  return "?";
}

class FolderListings : public testing::Test {
 protected:
  void SetUp() override {
    listing.folders[u"C:"] = {{u"Tools", true, false}, {u"Link", true, true},
                              {u"Locked", true, false}, {u"Windows", true, false}};
    listing.folders[u"C:\\Tools"] = {{u"app.exe", false, false},
                                     {u"\u212Aelvin", false, false},  // KELVIN SIGN, 6 units
                                     {u"sub", true, false}};
    listing.folders[u"C:\\Tools\\sub"] = {{u"deep.dll", false, false}};
    listing.folders[u"C:\\Windows"] = {{u"System32", true, false}};
    listing.folders[u"C:\\Windows\\System32"] = {{u"drivers", true, false}};
    listing.folders[u"C:\\Windows\\System32\\drivers"] = {};
    // C:\Link is a junction, C:\Locked cannot be listed.
  }
  ListingDouble listing;
};

TEST_F(FolderListings, DecideWhatTheyCanAndLeaveTheRest) {
  MachineView view;  // the x86_64 build's: paths arrive redirected
  view.wow64 = true;
  view.systemFolder = u"C:\\Windows\\System32";
  ListedTree tree(listing, view);
  const struct {
    const char16_t* path;
    ListedPresence expected;
  } cases[] = {
      {u"C:\\Tools\\app.exe", ListedPresence::Candidate},
      {u"c:\\TOOLS\\App.EXE", ListedPresence::Candidate},
      {u"C:\\Tools\\sub\\deep.dll", ListedPresence::Candidate},
      {u"C:\\Tools\\sub", ListedPresence::Candidate},  // a folder: its own open says no
      {u"C:\\Tools\\other.exe", ListedPresence::Absent},
      {u"C:\\Missing\\x\\y.exe", ListedPresence::Absent},
      {u"C:\\Tools\\app.exe\\inner.dll", ListedPresence::Absent},  // below a file
      {u"C:\\Tools\\kelvinx", ListedPresence::Absent},  // no listed name of its length
      {u"C:\\Windows\\System32\\drivers\\etc\\hosts", ListedPresence::Absent},
      // What the system's own path rules or case folding might still open.
      {u"C:\\Tools\\app.exe.", ListedPresence::Undecided},
      {u"C:\\Tools\\app.exe ", ListedPresence::Undecided},
      {u"C:\\Tools.\\app.exe", ListedPresence::Undecided},
      {u"C:\\Tools\\APP~1.EXE", ListedPresence::Undecided},
      {u"C:\\Tools\\a*.exe", ListedPresence::Undecided},
      {u"C:\\Tools\\app.ex?", ListedPresence::Undecided},
      {u"C:\\Tools\\app.exe:stream", ListedPresence::Undecided},
      {u"C:\\Tools\\nul", ListedPresence::Undecided},
      {u"C:\\Tools\\Com1.txt", ListedPresence::Undecided},
      {u"C:\\Tools\\..\\Tools\\app.exe", ListedPresence::Undecided},
      {u"C:\\Tools\\\\app.exe", ListedPresence::Undecided},
      {u"C:\\Tools/app.exe", ListedPresence::Undecided},
      {u"C:\\Tools\\r\u00e4tsel.exe", ListedPresence::Undecided},
      {u"C:\\Tools\\kelvin", ListedPresence::Undecided},  // K may fold to the Kelvin sign
      {u"C:\\Link\\inside.dll", ListedPresence::Undecided},
      {u"C:\\Locked\\x.dll", ListedPresence::Undecided},
      {u"\\\\server\\share\\x.dll", ListedPresence::Undecided},
      {u"C:relative.dll", ListedPresence::Undecided},
      {u"1:\\x.dll", ListedPresence::Undecided},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toUtf8(c.path));
    EXPECT_STREQ(text(tree.file(c.path)), text(c.expected));
  }
  // Each folder is listed once however many traces pass through it, and no folder that
  // a parent's listing did not show is listed at all.
  for (const auto& [folder, calls] : listing.folderCalls) {
    SCOPED_TRACE(toUtf8(folder));
    EXPECT_EQ(calls, 1);
    EXPECT_NE(folder, u"c:\\missing");
  }
  EXPECT_EQ(listing.folderCalls.count(u"c:\\link"), 0u);
  EXPECT_EQ(tree.listings(), uint32_t(listing.folderCalls.size()));
  EXPECT_EQ(tree.listingFailures(), 1u);  // C:\Locked
}

TEST_F(FolderListings, LeaveTheSystemFolderToTheSystemWhenItRedirects) {
  // The 32-bit build on 64-bit Windows: the system redirects opens and listings of
  // System32 differently (exempt subfolders), so the listing does not decide there.
  MachineView view;
  view.wow64 = true;
  ListedTree tree(listing, view);
  EXPECT_EQ(tree.file(u"C:\\Windows\\System32\\drivers\\etc\\hosts"), ListedPresence::Undecided);
  EXPECT_EQ(tree.file(u"C:\\Windows\\Sysnative\\x.dll"), ListedPresence::Undecided);
  EXPECT_EQ(tree.file(u"C:\\Windows\\REGEDIT.EXE"), ListedPresence::Undecided);
  EXPECT_EQ(tree.file(u"C:\\Tools\\other.exe"), ListedPresence::Absent);
}

class KeyListings : public testing::Test {
 protected:
  void SetUp() override {
    for (RegistryView v : {View32, View64}) {
      listing.keys[{HKLM, u"", v}] = {{u"SOFTWARE"}, {}};
      listing.keys[{HKLM, u"SOFTWARE", v}] = {{u"Vendor"}, {}};
    }
    // The 64-bit view also holds a key that 64-bit Windows shares with the 32-bit view
    // without listing it there.
    listing.keys[{HKLM, u"SOFTWARE", View64}].first.push_back(u"Shared");
    listing.keys[{HKLM, u"SOFTWARE\\Vendor", View32}] = {{u"App", u"Locked"}, {}};
    listing.keys[{HKLM, u"SOFTWARE\\Vendor", View64}] = {{}, {}};
    listing.keys[{HKLM, u"SOFTWARE\\Vendor\\App", View32}] = {
        {}, {u"Run", u"av ", u"\u00c4pfel"}};
  }
  ListingDouble listing;
};

TEST_F(KeyListings, DecideWhatTheyCanAndLeaveTheRest) {
  MachineView view;
  view.wow64 = true;
  view.firstView = View32;
  ListedTree tree(listing, view);
  const struct {
    const char16_t* key;
    const char16_t* value;
    RegistryView view;
    ListedPresence expected;
  } cases[] = {
      {u"SOFTWARE\\Vendor\\App", u"", View32, ListedPresence::Candidate},
      {u"software\\VENDOR\\app", u"RUN", View32, ListedPresence::Candidate},
      {u"SOFTWARE\\Vendor\\App", u"av ", View32, ListedPresence::Candidate},
      {u"SOFTWARE\\Vendor\\App", u"Missing", View32, ListedPresence::Absent},
      {u"SOFTWARE\\Vendor\\App", u"Apfel", View32, ListedPresence::Undecided},  // same length
      {u"SOFTWARE\\Vendor\\App", u"\u00e4pfel", View32, ListedPresence::Undecided},
      {u"SOFTWARE\\Vendor\\Other", u"", View32, ListedPresence::Absent},
      {u"SOFTWARE\\Nothing\\Below", u"x", View32, ListedPresence::Absent},
      {u"SOFTWARE\\Shared\\Key", u"", View32, ListedPresence::Undecided},
      {u"SOFTWARE\\Shared", u"", View64, ListedPresence::Candidate},
      {u"SOFTWARE\\Vendor\\App", u"", View64, ListedPresence::Absent},
      {u"SOFTWARE\\Vendor\\Locked\\Inner", u"", View32, ListedPresence::Undecided},
      {u"SOFTWARE\\Vendor\\", u"", View32, ListedPresence::Undecided},
      {u"SOFTWARE\\\\Vendor", u"", View32, ListedPresence::Undecided},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toUtf8(c.key) + " | " + toUtf8(c.value));
    EXPECT_STREQ(text(tree.registry(HKLM, c.key, c.value, c.view)), text(c.expected));
  }
  for (const auto& [id, calls] : listing.keyCalls) EXPECT_EQ(calls, 1);
  // A key named without a value is not listed itself: its parent's listing shows it.
  EXPECT_EQ(listing.keyCalls.count({HKLM, u"software\\shared", View64}), 0u);
}

TEST(ListableNames, FileAndRegistryRulesDiffer) {
  // The registry compares names literally but for case; the file system strips, expands
  // and redirects.
  const struct {
    const char16_t* name;
    bool file;
    bool registry;
  } cases[] = {
      {u"plain.exe", true, true},   {u"PROGRA~1", false, true}, {u"name.", false, true},
      {u"name ", false, true},      {u"a*b", false, true},      {u"a/b", false, true},
      {u"aux", false, true},        {u"lpt9.log", false, true}, {u"com10", true, true},
      {u"consent", true, true},     {u"", false, false},        {u"\u00e4", false, false},
      {u"tab\there", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toUtf8(c.name));
    EXPECT_EQ(listableFileName(c.name), c.file);
    EXPECT_EQ(listableRegistryName(c.name), c.registry);
  }
}

}  // namespace
}  // namespace vorunda
