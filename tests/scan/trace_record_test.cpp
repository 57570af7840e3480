// The field readers of trace records and the token table they resolve locations with.
#include <gtest/gtest.h>

#include <sstream>

#include "utils/text.h"
#include "scan/fake_registry.h"
#include "scan/location_token_table.h"
#include "scan/trace_record.h"

namespace vorunda {
namespace {

// Turns a UTF-16 record into UTF-8 for SCOPED_TRACE, so a failing case names its record.
std::string utf8(const std::u16string& text) { return toUtf8(text); }

TEST(TraceRecord, TextIsCutAt259UnitsAndAtTheFirstNul) {
  std::u16string longLine(300, u'x');
  // 300 units in, 259 kept.
  EXPECT_EQ(TraceRecord(longLine).text().size(), 259u);
  // The string literal holds 6 units with a NUL at index 3. The record keeps only the 3 units
  // before that NUL.
  EXPECT_EQ(TraceRecord(std::u16string(u"6|a\0|b", 6)).text(), u"6|a");
}

// The kind is read as a number from the start of the record. Leading blanks and tabs are skipped,
// a sign is accepted, and reading stops at the first non-digit, so "12abc|n" gives 12. A record
// that starts with no digit gives 0. "99999999999999" overflows and is held at 2147483647.
TEST(TraceRecord, Kind) {
  const struct {
    const char16_t* record;
    int kind;
  } cases[] = {
      {u"6|n|C:\\a.exe", 6}, {u"7|n|HKEY_USERS|\\k|", 7}, {u"  7|n", 7},  {u"\t6|n", 6},
      {u"+6|n", 6},          {u"-6|n", -6},               {u"12abc|n", 12}, {u"x6|n", 0},
      {u"|n", 0},            {u"6", 0},                   {u"", 0},        {u"6 |n", 6},
      {u"99999999999999|n", 2147483647},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(utf8(c.record));
    EXPECT_EQ(traceKind(TraceRecord(c.record)), c.kind);
  }
}

// The name is the second field. The location is everything after the second "|", later "|"
// included. The token is the text before a "+" that stands right before the location's first
// backslash. A record with only two fields has neither a name nor a location.
TEST(TraceRecord, NameLocationAndToken) {
  const struct {
    const char16_t* record;
    const char16_t* name;
    const char16_t* location;
    const char16_t* token;
  } cases[] = {
      {u"6|Trojan.Ax|programfilesdir+\\ACPR\\acpr.exe", u"Trojan.Ax",
       u"programfilesdir+\\ACPR\\acpr.exe", u"programfilesdir"},
      {u"6| Spaced Name |C:\\a\\b.exe", u" Spaced Name ", u"C:\\a\\b.exe", u""},
      {u"6|n|C:\\a|b\\c", u"n", u"C:\\a|b\\c", u""},
      // A bare "+" has nothing before it: no token.
      {u"6|n|+\\x.exe", u"n", u"+\\x.exe", u""},
      // A blank between "+" and the backslash: no token.
      {u"6|n|temp+ \\x.exe", u"n", u"temp+ \\x.exe", u""},
      {u"6|n|\\x.exe", u"n", u"\\x.exe", u""},
      {u"6|n|nobackslash+", u"n", u"nobackslash+", u""},
      // The first backslash decides, even when a "+\" follows later.
      {u"6|n|C:\\temp+\\x.exe", u"n", u"C:\\temp+\\x.exe", u""},
      // Tokens are read as written: blanks and capitals stay.
      {u"6|n|Program Files+\\x.exe", u"n", u"Program Files+\\x.exe", u"Program Files"},
      {u"6|n|a+\\x", u"n", u"a+\\x", u"a"},
      {u"6|n|", u"n", u"", u""},
      {u"6|onlyname", u"", u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(utf8(c.record));
    TraceRecord record(c.record);
    EXPECT_EQ(traceName(record), c.name);
    EXPECT_EQ(traceLocation(record), c.location);
    EXPECT_EQ(traceToken(record), c.token);
  }
}

// The table resolves ProgramFilesDir from the HKLM CurrentVersion key and temp from an environment
// whose temporary path ends in a backslash.
class TraceFilePath : public testing::Test {
 protected:
  void SetUp() override {
    registry.add(RegistryHive::LocalMachine, kCurrentVersionKey,
                 {u"ProgramFilesDir", kRegSz, u"C:\\Program Files (x86)"});
    environment.temp = u"C:\\users\\ada\\Temp\\";
    tokens.build(registry, environment);
  }
  FakeRegistry registry;
  FakeEnvironment environment;
  LocationTokenTable tokens;
};

TEST_F(TraceFilePath, ResolvesTokensAndKeepsOtherLocationsAsTheyStand) {
  // The tail is 1 + 240 + 4 = 245 units. With "C:\Program Files (x86)" (22 units) in front it
  // would be 267, over 259.
  const std::u16string longTail = u"\\" + std::u16string(240, u'd') + u".exe";
  const struct {
    std::u16string record;
    bool resolves;
    std::u16string path;
  } cases[] = {
      {u"6|n|programfilesdir+\\ACPR\\acpr.exe", true, u"C:\\Program Files (x86)\\ACPR\\acpr.exe"},
      // The temporary folder loses its trailing backslash: one backslash in the path.
      {u"6|n|temp+\\x.exe", true, u"C:\\users\\ada\\Temp\\x.exe"},
      // Capitals never match the normalised names.
      {u"6|n|ProgramFilesDir+\\ACPR\\acpr.exe", false, u""},
      {u"6|n|Temp+\\x.exe", false, u""},
      {u"6|n|nosuchfolder+\\x.exe", false, u""},
      {u"6|n|C:\\a\\b.exe", true, u"C:\\a\\b.exe"},
      {u"6|n|+\\x.exe", true, u"+\\x.exe"},
      {u"6|n|temp+ \\x.exe", true, u"temp+ \\x.exe"},
      // The folder and the rest would not fit 259 characters.
      {u"6|n|programfilesdir+" + longTail, false, u""},
      {u"6|n", false, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(utf8(c.record));
    // The path starts as "stale", so each case shows that a failed resolution empties it and a
    // success replaces it.
    std::u16string path = u"stale";
    EXPECT_EQ(traceFilePath(TraceRecord(c.record), tokens, path), c.resolves);
    EXPECT_EQ(path, c.path);
  }
}

// The display text is the hive name, a backslash, the key path and the value name, with nothing
// between the last two. With no key path it is the hive and a backslash, and with no hive field it
// is a lone backslash.
TEST(TraceRegistryFields, HiveKeyPathValueNameAndDisplayText) {
  const struct {
    const char16_t* record;
    const char16_t* hiveName;
    const char16_t* keyPath;
    const char16_t* valueName;
    const char16_t* display;
  } cases[] = {
      {u"7|n|HKEY_CURRENT_USER|\\Software\\Vendor\\Options|Enabled", u"HKEY_CURRENT_USER",
       u"Software\\Vendor\\Options", u"Enabled", u"HKEY_CURRENT_USER\\Software\\Vendor\\OptionsEnabled"},
      {u"7|n|HKEY_CURRENT_USER|\\Software\\Vendor\\Options|", u"HKEY_CURRENT_USER",
       u"Software\\Vendor\\Options", u"", u"HKEY_CURRENT_USER\\Software\\Vendor\\Options"},
      // The hive field ends at a blank or a backslash as well as at "|".
      {u"7|n|HKEY_LOCAL_MACHINE |\\SOFTWARE\\Qv\\Run|av ", u"HKEY_LOCAL_MACHINE",
       u"SOFTWARE\\Qv\\Run", u"av ", u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Qv\\Runav "},
      {u"7|n|HKEY_LOCAL_MACHINE\\|\\SOFTWARE\\Qv|", u"HKEY_LOCAL_MACHINE", u"SOFTWARE\\Qv", u"",
       u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Qv"},
      // Without a leading backslash the key path starts at once; only one is skipped.
      {u"7|n|HKEY_USERS|Software\\A|v", u"HKEY_USERS", u"Software\\A", u"v",
       u"HKEY_USERS\\Software\\Av"},
      {u"7|n|HKEY_USERS|\\\\A|v", u"HKEY_USERS", u"\\A", u"v", u"HKEY_USERS\\\\Av"},
      // Trailing backslashes and blanks stay; the value name may hold either.
      {u"7|n|HKEY_USERS|\\A\\B\\ |v\\w |x", u"HKEY_USERS", u"A\\B\\ ", u"v\\w |x",
       u"HKEY_USERS\\A\\B\\ v\\w |x"},
      // Four fields: no key path, no value name.
      {u"7|n|HKEY_CURRENT_USER|\\Software\\Vendor", u"HKEY_CURRENT_USER", u"", u"",
       u"HKEY_CURRENT_USER\\"},
      // A key path of one backslash is empty.
      {u"7|n|HKEY_USERS|\\|v", u"HKEY_USERS", u"", u"v", u"HKEY_USERS\\v"},
      // The record ends inside the hive field.
      {u"7|n|HKEY_USERS", u"", u"", u"", u"\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(utf8(c.record));
    TraceRecord record(c.record);
    EXPECT_EQ(traceHiveName(record), c.hiveName);
    EXPECT_EQ(traceKeyPath(record), c.keyPath);
    EXPECT_EQ(traceValueName(record), c.valueName);
    EXPECT_EQ(traceDisplayText(record), c.display);
  }
}

// Only the five names spelt exactly as written here are known. Any other text before the delimiter
// is written out as "invalid registry key: " followed by the record up to the end of the hive
// field. A record that ends before the delimiter gives neither a hive nor a message.
TEST(TraceRegistryFields, HiveIsOneOfFiveExactNamesAndUnknownOnesAreReported) {
  const struct {
    const char16_t* record;
    bool known;
    RegistryHive hive;
    const char* diagnostic;
  } cases[] = {
      {u"7|n|HKEY_CLASSES_ROOT|\\k|", true, RegistryHive::ClassesRoot, ""},
      {u"7|n|HKEY_CURRENT_USER|\\k|", true, RegistryHive::CurrentUser, ""},
      {u"7|n|HKEY_LOCAL_MACHINE|\\k|", true, RegistryHive::LocalMachine, ""},
      {u"7|n|HKEY_USERS|\\k|", true, RegistryHive::Users, ""},
      {u"7|n|HKEY_CURRENT_CONFIG|\\k|", true, RegistryHive::CurrentConfig, ""},
      {u"7|n|HKEY_LOCAL_MACHINE |\\k|av ", true, RegistryHive::LocalMachine, ""},
      {u"7|n|HKEY_LOCAL_MACHINE\\|\\k|", true, RegistryHive::LocalMachine, ""},
      {u"7|n|HKLM|\\k|", false, RegistryHive::Users, "invalid registry key: 7|n|HKLM\n"},
      {u"7|n|hkey_local_machine|\\k|", false, RegistryHive::Users,
       "invalid registry key: 7|n|hkey_local_machine\n"},
      {u"7|n|HKEY_LOCAL_MACHINEX\\k|", false, RegistryHive::Users,
       "invalid registry key: 7|n|HKEY_LOCAL_MACHINEX\n"},
      {u"7|n||\\k|", false, RegistryHive::Users, "invalid registry key: 7|n|\n"},
      // The record ends before any delimiter: no hive and no message.
      {u"7|n|HKEY_USERS", false, RegistryHive::Users, ""},
      {u"7|n", false, RegistryHive::Users, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(utf8(c.record));
    std::ostringstream out;
    // The hive is compared only for known cases. What traceHive leaves in it for unknown ones is
    // not tested.
    RegistryHive hive = RegistryHive::Users;
    bool known = traceHive(TraceRecord(c.record), hive, out);
    EXPECT_EQ(known, c.known);
    if (c.known) {
      EXPECT_EQ(hive, c.hive);
    }
    EXPECT_EQ(out.str(), c.diagnostic);
  }
}

// The table's sources in order, normalisation of names, and what is left out.
class LocationTokenTableBuild : public testing::Test {
 protected:
  // Looks a token up, checks that the returned length equals the folder's size, and keeps the
  // folder in found for the caller.
  size_t lookup(const std::u16string& token) {
    std::u16string folder;
    size_t length = table.lookup(token, folder);
    EXPECT_EQ(length, folder.size());
    found = folder;
    return length;
  }
  FakeRegistry registry;
  FakeEnvironment environment;
  LocationTokenTable table;
  std::u16string found;
};

TEST_F(LocationTokenTableBuild, NamesLoseBlanksAndCapitalsAndOnlyTheExactTokenResolves) {
  registry.add(RegistryHive::CurrentUser, kShellFoldersKey,
               {u"Local AppData", kRegSz, u"C:\\users\\ada\\AppData\\Local"});
  table.build(registry, environment);
  EXPECT_EQ(lookup(u"localappdata"), 26u);
  EXPECT_EQ(found, u"C:\\users\\ada\\AppData\\Local");
  // Lookup matches only the stored name exactly: capitals, blanks or a shorter prefix all miss.
  for (const char16_t* miss : {u"LocalAppData", u"local appdata", u"Local AppData", u"localappdat"}) {
    SCOPED_TRACE(utf8(miss));
    EXPECT_EQ(lookup(miss), 0u);
  }
}

// Entries come from the CurrentVersion, NT CurrentVersion and Shell Folders keys in that order,
// then temp, then userprofile. The value of type 4, neither kRegSz nor kRegExpandSz, is left out.
TEST_F(LocationTokenTableBuild, ReadsTheThreeKeysInOrderThenTempThenUserProfile) {
  registry.add(RegistryHive::LocalMachine, kCurrentVersionKey,
               {u"ProgramFilesDir", kRegSz, u"C:\\Program Files"});
  registry.add(RegistryHive::LocalMachine, kCurrentVersionKey, {u"VersionNumber", 4, u""});
  registry.add(RegistryHive::LocalMachine, kCurrentVersionKey,
               {u"CommonFilesDir", kRegExpandSz, u"%ProgramFiles%\\Common"});
  registry.add(RegistryHive::LocalMachine, kNtCurrentVersionKey,
               {u"SystemRoot", kRegSz, u"C:\\windows"});
  // The same name again later: the first entry wins.
  registry.add(RegistryHive::CurrentUser, kShellFoldersKey, {u"programfilesdir", kRegSz, u"D:\\late"});
  registry.add(RegistryHive::CurrentUser, kShellFoldersKey, {u"AppData", kRegSz, u"C:\\users\\ada\\AppData\\Roaming"});
  environment.temp = u"C:\\users\\ada\\Temp\\";
  environment.variables[u"userprofile"] = u"C:\\users\\ada";
  table.build(registry, environment);

  std::vector<std::pair<std::u16string, std::u16string>> entries;
  // The table keeps duplicate names, here programfilesdir twice, in the order they were read.
  for (const auto& entry : table.entries()) entries.emplace_back(entry.name, entry.folder);
  const std::vector<std::pair<std::u16string, std::u16string>> expected = {
      {u"programfilesdir", u"C:\\Program Files"},
      {u"commonfilesdir", u"%ProgramFiles%\\Common"},  // unexpanded, as stored
      {u"systemroot", u"C:\\windows"},
      {u"programfilesdir", u"D:\\late"},
      {u"appdata", u"C:\\users\\ada\\AppData\\Roaming"},
      {u"temp", u"C:\\users\\ada\\Temp"},
      {u"userprofile", u"C:\\users\\ada"},
  };
  EXPECT_EQ(entries, expected);
  // With the name present twice, lookup returns the first entry's folder.
  lookup(u"programfilesdir");
  EXPECT_EQ(found, u"C:\\Program Files");
  EXPECT_EQ(registry.openCount, 6);
  // Every key the build opens is closed again.
  EXPECT_EQ(registry.closeCount, registry.openCount);
}

// A value whose data with its NUL exceeds 520 bytes is left out: 260 units plus the NUL is 522
// bytes, while 259 plus the NUL is exactly 520 and is kept.
TEST_F(LocationTokenTableBuild, MissingKeysOverlongDataAndNamesAreLeftOut) {
  // Only the Shell Folders key exists.
  registry.add(RegistryHive::CurrentUser, kShellFoldersKey,
               {u"Cache", kRegSz, std::u16string(260, u'c')});  // 522 bytes with its NUL
  registry.add(RegistryHive::CurrentUser, kShellFoldersKey,
               {u"Fonts", kRegSz, std::u16string(259, u'f')});  // exactly 520 bytes
  registry.add(RegistryHive::CurrentUser, kShellFoldersKey, {u"Desktop", kRegSz, u"C:\\d"});
  table.build(registry, environment);
  EXPECT_EQ(lookup(u"cache"), 0u);
  EXPECT_EQ(lookup(u"fonts"), 259u);
  EXPECT_EQ(lookup(u"desktop"), 4u);
  EXPECT_EQ(registry.closeCount, registry.openCount);
}

// A value name over the limit stops the reading of its key, so "After" in the same key is lost.
// The next key is still read.
TEST_F(LocationTokenTableBuild, AnOverlongValueNameEndsItsKey) {
  registry.add(RegistryHive::LocalMachine, kCurrentVersionKey,
               {u"First", kRegSz, u"C:\\first"});
  registry.add(RegistryHive::LocalMachine, kCurrentVersionKey,
               {std::u16string(260, u'n'), kRegSz, u"C:\\long"});
  registry.add(RegistryHive::LocalMachine, kCurrentVersionKey, {u"After", kRegSz, u"C:\\after"});
  registry.add(RegistryHive::LocalMachine, kNtCurrentVersionKey, {u"Next", kRegSz, u"C:\\next"});
  table.build(registry, environment);
  EXPECT_EQ(lookup(u"first"), 8u);
  EXPECT_EQ(lookup(u"after"), 0u);
  EXPECT_EQ(lookup(u"next"), 7u);
}

// temp and userprofile get entries even when their folders are empty, but an empty folder gives a
// lookup length of 0.
TEST_F(LocationTokenTableBuild, EmptySystemStillGivesTempAndUserProfile) {
  table.build(registry, environment);
  ASSERT_EQ(table.entries().size(), 2u);
  EXPECT_EQ(table.entries()[0].name, u"temp");
  EXPECT_EQ(table.entries()[1].name, u"userprofile");
  // Empty folders resolve nothing.
  EXPECT_EQ(lookup(u"temp"), 0u);
  EXPECT_EQ(lookup(u"userprofile"), 0u);
}

// A second build replaces the entries rather than adding to them: 3 entries, not 6. release leaves
// the table empty, so lookups return 0.
TEST_F(LocationTokenTableBuild, RebuildReplacesAndReleaseEmpties) {
  registry.add(RegistryHive::CurrentUser, kShellFoldersKey, {u"Desktop", kRegSz, u"C:\\d"});
  table.build(registry, environment);
  table.build(registry, environment);
  EXPECT_EQ(table.entries().size(), 3u);
  table.release();
  EXPECT_TRUE(table.entries().empty());
  EXPECT_EQ(lookup(u"desktop"), 0u);
}

}  // namespace
}  // namespace vorunda
