// The console scanner's arguments and reports.
#include <gtest/gtest.h>

#include "app/console_options.h"
#include "app/console_report.h"
#include "utils/text.h"

namespace vorunda {
namespace {

// Each case pairs an argument list with the parse result and, for Run or Help, the fields that
// must come out of it. retries is 2 unless a switch sets it. programLine holds only the switches
// passed on to the program, joined with single spaces and kept in the spelling they were given.
TEST(ConsoleOptions, ArgumentTable) {
  struct Case {
    std::vector<std::string> arguments;
    ConsoleParse result;
    std::string programLine;
    int retries;
    std::string json;
    // An empty errorMentions passes the find check below for any message, because find of an empty
    // string returns 0. Such cases only require the error to be non-empty.
    std::string errorMentions = "";  // for WrongUsage: a part of the message
    bool perTrace = false;
  };
  // Notes on the cases: the two-argument forms "--retries 1" and "--json out.json" consume the
  // next argument, so it never reaches programLine. --per-trace takes no value. "/?" and --help
  // give Help and keep the switches read before them. 1001 retries is rejected while 0 and 1 are
  // accepted. A value that looks like a switch, as in "--retries -u=host", is not taken as the
  // count.
  const Case cases[] = {
      {{}, ConsoleParse::Run, "", 2, ""},
      {{"-l=de-de", "-d"}, ConsoleParse::Run, "-l=de-de -d", 2, ""},
      {{"-u=127.0.0.1:8080", "--retries", "1"}, ConsoleParse::Run, "-u=127.0.0.1:8080", 1, ""},
      {{"--retries=0", "--json=C:\\dir\\report.json"}, ConsoleParse::Run, "", 0,
       "C:\\dir\\report.json"},  // a backslash d in the report's path is no dump switch
      {{"--json", "out.json", "-d"}, ConsoleParse::Run, "-d", 2, "out.json"},
      {{"-d", "--per-trace"}, ConsoleParse::Run, "-d", 2, "", "", true},
      {{"--per-trace=1"}, ConsoleParse::WrongUsage, "", 2, "", "unknown option --per-trace=1"},
      {{"--help"}, ConsoleParse::Help, "", 2, ""},
      {{"-d", "/?"}, ConsoleParse::Help, "-d", 2, ""},
      {{"--retries"}, ConsoleParse::WrongUsage, "", 2, ""},
      {{"--retries", "-1"}, ConsoleParse::WrongUsage, "", 2, ""},
      {{"--retries", "two"}, ConsoleParse::WrongUsage, "", 2, ""},
      {{"--retries", "1001"}, ConsoleParse::WrongUsage, "", 2, ""},
      {{"--json"}, ConsoleParse::WrongUsage, "", 2, ""},
      {{"--json="}, ConsoleParse::WrongUsage, "", 2, ""},
      {{"--verbose"}, ConsoleParse::WrongUsage, "", 2, "", "unknown option --verbose"},
      // The program's switches as the console takes them: whole arguments, a dash or a
      // backslash, and nothing it would silently ignore.
      {{"\\d", "\\u=host:81", "-L=FR-FR"}, ConsoleParse::Run, "\\d \\u=host:81 -L=FR-FR", 2, ""},
      {{"-u", "127.0.0.1"}, ConsoleParse::WrongUsage, "", 2, "", "-u=HOST[:PORT]"},
      {{"-u127.0.0.1"}, ConsoleParse::WrongUsage, "", 2, "", "-u=HOST[:PORT]"},
      {{"-u="}, ConsoleParse::WrongUsage, "", 2, "", "-u= needs a server"},
      {{"-l=es-es"}, ConsoleParse::WrongUsage, "", 2, "", "unknown language"},
      {{"-l=de-dex"}, ConsoleParse::WrongUsage, "", 2, "", "unknown language"},
      {{"-dd"}, ConsoleParse::WrongUsage, "", 2, "", "unknown option -dd"},
      {{"-x"}, ConsoleParse::WrongUsage, "", 2, "", "unknown option -x"},
      {{"/d"}, ConsoleParse::WrongUsage, "", 2, "", "unknown option /d"},
      {{"report.json"}, ConsoleParse::WrongUsage, "", 2, "", "unknown option report.json"},
      {{"--retries", "-u=host"}, ConsoleParse::WrongUsage, "", 2, "", "--retries takes a whole number"},
  };
  // Each case parses into fresh options and error text, so nothing carries from one case to the
  // next. The trace names the arguments of a failing case.
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.arguments) joined += a + " ";
    SCOPED_TRACE(joined);
    ConsoleOptions options;
    std::string error;
    // ASSERT ends the whole test at the first wrong result, before the field checks could report
    // values from a parse that went the wrong way.
    ASSERT_EQ(parseConsoleArguments(c.arguments, options, error), c.result);
    // For WrongUsage only the message is checked; the options' fields are left unchecked.
    if (c.result == ConsoleParse::WrongUsage) {
      EXPECT_FALSE(error.empty());
      EXPECT_NE(error.find(c.errorMentions), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(options.programLine, c.programLine);
    EXPECT_EQ(options.retries, c.retries);
    EXPECT_EQ(options.jsonPath, c.json);
    EXPECT_EQ(options.perTrace, c.perTrace);
  }
}

// progressLine right-aligns the percentage in three places inside brackets. When the line would
// exceed the width, it replaces the start of the item with "...". For width 22: "[100%] " (7) plus
// "..." (3) plus "kernel32.dll" (12) makes exactly 22. A 300-character item still fits in 40.
TEST(ConsoleReport, ProgressLineKeepsTheEndOfLongItems) {
  EXPECT_EQ(progressLine(7, u"C:\\a.dll", 80), "[  7%] C:\\a.dll");
  EXPECT_EQ(progressLine(100, u"C:\\Windows\\system32\\kernel32.dll", 22), "[100%] ...kernel32.dll");
  EXPECT_LE(progressLine(55, std::u16string(300, u'x'), 40).size(), 40u);
}

// Two trace hits share one name and risk at two places. The third is a file hit whose name holds
// letters outside ASCII, so the table has to carry them as UTF-8.
class ConsoleReportWithHits : public testing::Test {
 protected:
  void SetUp() override {
    results.detections.addTraceHit(u"Trojan.Quiet", RiskLevel::Medium, u"C:\\Temp\\q.exe");
    results.detections.addTraceHit(u"Trojan.Quiet", RiskLevel::Medium,
                                   u"HKEY_CURRENT_USER\\Software\\Q\"uote");
    results.detections.addFileHit(u"Worm.Ünïcode", u"C:\\Program Files\\w.dll");
  }
  ScanResults results;
};

TEST_F(ConsoleReportWithHits, TableListsEveryDetectionWithItsPlaces) {
  const std::string table = resultsTable(results);
  // A detection's row lists risk, source, the count of its places and its name. Its places follow
  // on lines of their own, and the registry path's quote stays unescaped in the table.
  EXPECT_NE(table.find("medium  trace        2  Trojan.Quiet\n"), std::string::npos) << table;
  EXPECT_NE(table.find("C:\\Temp\\q.exe\n"), std::string::npos);
  EXPECT_NE(table.find("HKEY_CURRENT_USER\\Software\\Q\"uote\n"), std::string::npos);
  // The file hit's name appears as the UTF-8 form of the fixture's text. This check leaves open
  // what stands in the risk column of a file hit.
  EXPECT_NE(table.find("file         1  Worm.\xC3\x9Cn\xC3\xAF" "code\n"), std::string::npos) << table;
  // With detections present, the table must never print the clean verdict.
  EXPECT_EQ(table.find("No malware found."), std::string::npos);
}

TEST_F(ConsoleReportWithHits, JsonEscapesAndListsLocations) {
  ReportSettings settings;
  settings.versionText = u"1.0.0.4";
  settings.language = u"en-us";
  settings.updateServer = "127.0.0.1:8080";
  const std::string json = jsonReport(results, settings);
  // In the JSON, backslashes are doubled and the quote is escaped. The trace hit's two places come
  // in the order they were added.
  EXPECT_NE(json.find("\"name\": \"Trojan.Quiet\", \"risk\": \"medium\", \"source\": \"trace\", "
                      "\"locations\": [\"C:\\\\Temp\\\\q.exe\", "
                      "\"HKEY_CURRENT_USER\\\\Software\\\\Q\\\"uote\"]"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"updateServer\": \"127.0.0.1:8080\""), std::string::npos);
  EXPECT_NE(json.find("\"scanEnd\": null"), std::string::npos);  // no lookup happened
  EXPECT_EQ(jsonString(u"a\x01\nb"), "\"a\\u0001\\nb\"");
}

// Names and places reach the console only as visible text: a control character cannot
// move the cursor, clear the screen, retitle the window, ring, or end the row.
TEST(ConsoleReport, ControlCharactersAreWrittenAsVisibleEscapes) {
  // Each case pairs a text with what consoleVisible must return. C0 controls, DEL and C1 code
  // points become \x with two uppercase hex digits. The no-break space, letters outside ASCII and
  // a character stored as a surrogate pair pass unchanged.
  const struct {
    std::u16string text;
    std::u16string visible;
  } cases[] = {
      {u"Trojan.Plain", u"Trojan.Plain"},
      {u"a\x1B[2Jb", u"a\\x1B[2Jb"},                        // ESC: clear screen
      {u"\x1B]0;title\x07x", u"\\x1B]0;title\\x07x"},         // OSC title ended by BEL
      {std::u16string(u"a\0b", 3), u"a\\x00b"},              // NUL
      {u"\x7F\x80\x9B\x9F\xA0", u"\\x7F\\x80\\x9B\\x9F\xA0"},  // DEL, C1 (CSI), NBSP stays
      {u"\t\r\n\x1F ", u"\\x09\\x0D\\x0A\\x1F "},
      {u"W\u00fcrm\u20ac\U0001F600", u"W\u00fcrm\u20ac\U0001F600"},
  };
  // Both sides are compared as UTF-8, so a failure prints readable text.
  for (const auto& c : cases) EXPECT_EQ(toUtf8(consoleVisible(c.text)), toUtf8(c.visible));
  // The progress line's item too, and its cut keeps the end.
  EXPECT_EQ(progressLine(50, u"C:\\\x1B[2J.exe", 80), "[ 50%] C:\\\\x1B[2J.exe");
  // Escaping comes before the cut, and the width counts the visible text. "C:\x", two bells and
  // ".exe" become "C:\x\x07\x07.exe". The seven-character prefix, "..." and the last eight
  // characters, "\x07.exe", make 18.
  EXPECT_EQ(progressLine(50, u"C:\\x\a\x07.exe", 18), "[ 50%] ...\\x07.exe");
}

TEST(ConsoleReport, TableShowsEveryDetectionWhateverItsNameHolds) {
  ScanResults results;
  // The name hides escape sequences, a C1 CSI, a NUL and a copy of the clean verdict. Building it
  // from pieces keeps the NUL inside the string.
  const std::u16string hiding = std::u16string(u"Trojan.Cls\x1B[2J\x1B[H\x9B") + u"2J" +
                                std::u16string(1, u'\0') + u"No malware found.\x07";
  // The length 9 keeps the NUL inside the path; a plain literal would end the string at it.
  results.detections.addFileHit(hiding, std::u16string(u"C:\\a\0.dll", 9));
  results.detections.addFileHit(u"Worm.Second", u"C:\\second.dll");
  results.detections.addFileHit(u"Worm.Third\x85", u"C:\\third.dll");
  const std::string table = resultsTable(results);
  // Every byte of the table must be a newline, or at least 0x20 and not DEL. Bytes above 0x7F pass
  // for UTF-8, so C1 characters in their UTF-8 form are checked for separately below.
  for (unsigned char byte : table) {
    ASSERT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7F)) << int(byte) << " in\n" << table;
  }
  EXPECT_EQ(table.find("\xC2\x85"), std::string::npos);  // C1 as UTF-8
  EXPECT_EQ(table.find("\xC2\x9B"), std::string::npos);
  EXPECT_NE(table.find("Trojan.Cls\\x1B[2J\\x1B[H\\x9B" "2J\\x00No malware found.\\x07\n"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("C:\\a\\x00.dll\n"), std::string::npos);
  EXPECT_NE(table.find("Worm.Second\n"), std::string::npos);
  EXPECT_NE(table.find("Worm.Third\\x85\n"), std::string::npos);
  // The verdict text inside the name must never begin a line of its own, where it would read as
  // the scan's verdict.
  EXPECT_EQ(table.find("\nNo malware found."), std::string::npos);
  // The JSON keeps the names as they are, escaped as JSON escapes them.
  const std::string json = jsonReport(results, {});
  // The JSON escapes only characters below 0x20, in lowercase hex. It keeps the C1 character 0x9B
  // as its raw UTF-8 bytes.
  EXPECT_NE(json.find("Trojan.Cls\\u001b[2J\\u001b[H\xC2\x9B" "2J\\u0000No malware found.\\u0007"),
            std::string::npos)
      << json;
}

// A run that ended before its scan (no server for the version query) reports why.
TEST(ConsoleReport, ReportOfARunWithoutAScanSaysWhy) {
  ScanResults none;
  ReportSettings settings;
  settings.updateServer = "127.0.0.1:9";
  // The third argument is the error text. With empty results the report gives status incomplete
  // and an empty detections array, and still names the server that was tried.
  const std::string json = jsonReport(none, settings, "no connection to the update server");
  EXPECT_NE(json.find("\"status\": \"incomplete\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"error\": \"no connection to the update server\""), std::string::npos);
  EXPECT_NE(json.find("\"detections\": []"), std::string::npos);
  EXPECT_NE(json.find("\"updateServer\": \"127.0.0.1:9\""), std::string::npos);
}

// Results of a scan that never looked anything up are no verdict.
TEST(ConsoleReport, EmptyResultsOfNoScanAreNoVerdict) {
  // Default-constructed results count as no scan. The table says incomplete instead of clean, and
  // the JSON gives status incomplete with empty detections.
  ScanResults results;
  EXPECT_EQ(resultsTable(results).find("No malware found."), std::string::npos);
  EXPECT_NE(resultsTable(results).find("Scan incomplete, no verdict on this PC: "), std::string::npos);
  EXPECT_NE(jsonReport(results, {}).find("\"detections\": []"), std::string::npos);
  EXPECT_NE(jsonReport(results, {}).find("\"status\": \"incomplete\""), std::string::npos);
}

}  // namespace
}  // namespace vorunda
