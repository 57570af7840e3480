// The scan log's text in the shipped languages, its times and the Save dialog's proposal.
#include "reports/scan_log.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "utils/text.h"
#include "resources/shipped_data.h"
#include "support/local_time_at.h"

namespace vorunda {
namespace {

// Fills UiStrings from the shipped resources for one language id.
UiStrings stringsFor(uint16_t langId) {
  UiStrings strings;
  loadUiStrings(shippedResources(), langId, strings);
  return strings;
}

// Fixed version and last-update text, so the log's first two lines can be compared literally.
AppSettings settingsFor(uint16_t langId) {
  AppSettings settings;
  settings.langId = langId;
  settings.versionText = u"1.0.0.4";
  settings.lastUpdateText = u"LASTUPDATE";
  return settings;
}

// A finished scan: 45 files, 53,743 traces, 8 processes, 83 seconds; with `detections`,
// a registry trace found in three places, a file trace and one file named by the reply.
std::unique_ptr<ScanResults> finishedScan(bool detections) {
  auto results = std::make_unique<ScanResults>();
  ScanCounters& counters = results->progress.counters;
  if (detections) {
    DetectionList& list = results->detections;
    list.addTraceHit(u"Trojan.Example", RiskLevel::High, u"HKEY_CURRENT_USER\\Software\\Ex|Run");
    list.addTraceHit(u"Adware.Toolbar", RiskLevel::Low, u"C:\\Program Files\\Toolbar\\tb.dll");
    // Differs from the first hit only in case: the log lists it under "Trojan.Example", and the
    // found trace count stays 2, one per distinct name.
    list.addTraceHit(u"trojan.example", RiskLevel::High, u"HKEY_LOCAL_MACHINE\\Software\\Ex");
    // A file hit: listed after every trace hit and counted under the found files.
    list.addFileHit(u"Test.Win32.HarmlessSample", u"C:\\tools\\harmless.exe");
    // Added after the Adware hit yet listed with the other Trojan.Example locations, so trace hits
    // are grouped by name in the order each name first appears.
    list.addTraceHit(u"Trojan.Example", RiskLevel::High, u"C:\\Windows\\ex.sys");
  }
  counters.filesScanned = 45;
  counters.tracesScanned = 53743;
  results->processCount = 8;
  results->scanStartTime = at(2010, 3, 19, 23, 16, 44);
  // 23:16:44 to 23:18:07 is 83 seconds, written 0:01:23 or 00:01:23 by language.
  results->scanEndTime = at(2010, 3, 19, 23, 18, 7);
  results->traceDatabaseVerified = true;
  // Status 200 with a complete lookup and a verified database keeps the incomplete-scan line out
  // of the log.
  results->lookupStatus = 200;
  results->lookupOutcome = LookupOutcome::Complete;
  return results;
}

// Splits at each CR LF; the last line must end with CR LF too, since text after the final pair is
// dropped and reported as a failure.
std::vector<std::u16string> linesOf(const std::u16string& text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find(u"\r\n", start)) != std::u16string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "the text ends with CR LF";
  return lines;
}

// Builds the expected text the way the log ends its lines, CR LF after every line, the last
// included.
std::u16string joined(const std::vector<const char*>& utf8Lines) {
  std::u16string text;
  for (const char* line : utf8Lines) text += fromUtf8(line) + u"\r\n";
  return text;
}

// The whole file in each shipped language, formatted with the native fixed formats
// (US English M/d/yyyy and H:mm:ss, German d.M.yyyy, French dd/MM/yyyy). The German
// table writes its title key in lower case.
TEST(ScanLog, WholeTextInEachLanguage) {
  const struct {
    const char* name;
    uint16_t langId;
    std::vector<const char*> lines;
  } cases[] = {
      {"english",
       0x0409,
       {"Vorunda - Version 1.0.0.4", "Last update:  LASTUPDATE", "", "Scan settings:", "",
        "Scan type: Quick Scan", "Objects: Memory, Traces", "Cleaning: Off",
        "Scan start: 3/19/2010 23:16:44", "",
        "HKEY_CURRENT_USER\\Software\\Ex|Run Trojan.Example",
        "HKEY_LOCAL_MACHINE\\Software\\Ex Trojan.Example", "C:\\Windows\\ex.sys Trojan.Example",
        "C:\\Program Files\\Toolbar\\tb.dll Adware.Toolbar",
        "C:\\tools\\harmless.exe Test.Win32.HarmlessSample", "", "Scanned", "", "Files: 45",
        "Traces: 53743", "Cookies: 0", "Processes: 8", "", "Found", "", "Files: 1", "Traces: 2",
        "Cookies: 0", "Processes: 0", "", "Scan end: 3/19/2010 23:18:07", "Scan time: 0:01:23"}},
      {"german",
       0x0407,
       {"Vorunda - Version 1.0.0.4", "Letzte Aktualisierung:  LASTUPDATE", "",
        "Pr\xc3\xbc" "feinstellungen:", "", "Pr\xc3\xbc" "fart: Schnellpr\xc3\xbc" "fung",
        "Objekte: Arbeitsspeicher, Spuren", "Bereinigung: Aus",
        "Pr\xc3\xbc" "fbeginn: 19.3.2010 23:16:44", "",
        "HKEY_CURRENT_USER\\Software\\Ex|Run Trojan.Example",
        "HKEY_LOCAL_MACHINE\\Software\\Ex Trojan.Example", "C:\\Windows\\ex.sys Trojan.Example",
        "C:\\Program Files\\Toolbar\\tb.dll Adware.Toolbar",
        "C:\\tools\\harmless.exe Test.Win32.HarmlessSample", "", "Gepr\xc3\xbc" "ft", "",
        "Dateien: 45", "Spuren: 53743", "Cookies: 0", "Prozesse: 8", "", "Gefunden", "",
        "Dateien: 1", "Spuren: 2", "Cookies: 0", "Prozesse: 0", "",
        "Pr\xc3\xbc" "fende: 19.3.2010 23:18:07", "Pr\xc3\xbc" "fdauer: 00:01:23"}},
      {"french",
       0x040C,
       {"Vorunda - Version 1.0.0.4", "Derni\xc3\xa8re mise \xc3\xa0 jour :  LASTUPDATE", "",
        "Param\xc3\xa8tres d'analyse :", "", "Type d'analyse : analyse rapide",
        "Objets : m\xc3\xa9moire, traces", "Nettoyage : d\xc3\xa9sactiv\xc3\xa9",
        "D\xc3\xa9" "but de l'analyse : 19/03/2010 23:16:44", "",
        "HKEY_CURRENT_USER\\Software\\Ex|Run Trojan.Example",
        "HKEY_LOCAL_MACHINE\\Software\\Ex Trojan.Example", "C:\\Windows\\ex.sys Trojan.Example",
        "C:\\Program Files\\Toolbar\\tb.dll Adware.Toolbar",
        "C:\\tools\\harmless.exe Test.Win32.HarmlessSample", "", "Analys\xc3\xa9s", "",
        "Fichiers : 45", "Traces : 53743", "Cookies : 0", "Processus : 8", "", "Trouv\xc3\xa9s",
        "", "Fichiers : 1", "Traces : 2", "Cookies : 0", "Processus : 0", "",
        "Fin de l'analyse : 19/03/2010 23:18:07", "Dur\xc3\xa9" "e de l'analyse : 00:01:23"}},
  };
  // Each language gets a fresh scan with detections; start and end follow the language's date
  // format, and here only the US duration leaves the hours unpadded.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto results = finishedScan(true);
    const std::u16string text =
        scanLogText(stringsFor(c.langId), settingsFor(c.langId), *results, systemDateTimeFormat());
    // Compared as UTF-8 so a mismatch prints readable text.
    EXPECT_EQ(toUtf8(text), toUtf8(joined(c.lines)));
  }
}

// Without detections the empty line after the start is followed directly by the empty
// line before "Scanned", and the found counts are all 0.
TEST(ScanLog, NoDetections) {
  // Each shipped language gets the same check, its labels taken from its own table.
  for (uint16_t langId : {0x0409, 0x0407, 0x040C}) {
    SCOPED_TRACE(langId);
    const UiStrings strings = stringsFor(langId);
    const UiStrings::Log& words = strings.log;
    auto results = finishedScan(false);
    const std::vector<std::u16string> lines =
        linesOf(scanLogText(strings, settingsFor(langId), *results, systemDateTimeFormat()));
    // The 32-line log of the detection scan loses its five detection lines: index 8 is the start,
    // 9 and 10 the two blank lines, 11 "Scanned" and 18 "Found".
    ASSERT_EQ(lines.size(), 27u);
    EXPECT_EQ(lines[8].substr(0, words.scanStart.size()), words.scanStart);
    EXPECT_EQ(lines[9], u"");
    EXPECT_EQ(lines[10], u"");
    EXPECT_EQ(lines[11], words.scanned);
    EXPECT_EQ(lines[18], words.found);
    for (size_t i = 20; i <= 23; ++i) EXPECT_EQ(lines[i].back(), u'0') << i;
  }
}

// The Detected word sits between the location's blank and the name: the shipped tables
// leave it empty, a table that fills it shows it.
TEST(ScanLog, DetectedWordBeforeTheName) {
  UiStrings strings = stringsFor(0x0409);
  // The shipped tables leave this word empty; a non-empty value appears after the location's blank
  // on each detection line, the first of which is index 10.
  strings.log.detected = u"found: ";
  auto results = finishedScan(true);
  const std::vector<std::u16string> lines =
      linesOf(scanLogText(strings, settingsFor(0x0409), *results, systemDateTimeFormat()));
  EXPECT_EQ(lines[10], u"HKEY_CURRENT_USER\\Software\\Ex|Run found: Trojan.Example");
}

// A scan that could not find out says so after the last update, with its causes in the
// interface language; the detections found before the failure are still listed, and the
// rest of the log is the complete scan's, one empty line and the incomplete line later.
TEST(ScanLog, IncompleteScanSaysSoWithItsCause) {
  // Each case feeds one failed lookup; the French case also has an unverified trace database, and
  // its line names both causes, the database first, though the status is 200.
  const struct {
    const char* name;
    uint16_t langId;
    bool databaseVerified;
    LookupOutcome outcome;
    int status;
    const char* line;
  } cases[] = {
      {"503_english", 0x0409, true, LookupOutcome::HttpStatus, 503,
       "Scan incomplete, no verdict on this PC: the online check could not be completed. "
       "Cause: The update server answered with error 503."},
      {"silent_german", 0x0407, true, LookupOutcome::ReceiveFailed, 0,
       "Pr\xc3\xbc" "fung unvollst\xc3\xa4ndig, kein Urteil \xc3\xbc" "ber diesen PC: Die "
       "Online-Pr\xc3\xbc" "fung konnte nicht abgeschlossen werden. Ursache: Die Antwort des "
       "Update-Servers brach ab oder kam nicht mehr an."},
      {"database_and_cut_french", 0x040C, false, LookupOutcome::ClosedEarly, 200,
       "Analyse incompl\xc3\xa8te, aucun verdict sur ce PC : la v\xc3\xa9rification en ligne "
       "n'a pas pu aboutir. Cause : La base de traces de logiciels malveillants "
       "int\xc3\xa9gr\xc3\xa9" "e au programme est endommag\xc3\xa9" "e. Le serveur de mise "
       "\xc3\xa0 jour a interrompu sa r\xc3\xa9ponse."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const UiStrings strings = stringsFor(c.langId);
    // A separate scan with the default complete lookup gives the reference log.
    auto complete = finishedScan(true);
    const std::vector<std::u16string> whole =
        linesOf(scanLogText(strings, settingsFor(c.langId), *complete, systemDateTimeFormat()));
    auto results = finishedScan(true);
    results->traceDatabaseVerified = c.databaseVerified;
    results->lookupOutcome = c.outcome;
    results->lookupStatus = c.status;
    const std::vector<std::u16string> lines =
        linesOf(scanLogText(strings, settingsFor(c.langId), *results, systemDateTimeFormat()));
    // The incomplete line and a blank after it sit at indices 3 and 4, right after the last-update
    // line and its blank.
    ASSERT_EQ(lines.size(), whole.size() + 2);
    EXPECT_EQ(toUtf8(lines[3]), c.line);
    EXPECT_EQ(lines[4], u"");
    std::vector<std::u16string> rest(lines);
    // Taking those two lines out must leave the complete scan's log, so the failure changes
    // nothing else.
    rest.erase(rest.begin() + 3, rest.begin() + 5);
    EXPECT_EQ(rest, whole);
  }
}

// The duration is end minus start in whole seconds, with hours counted past 24: 10:00 on 28
// February to 12:03:04 on 1 March 2012 spans the leap day, 48 hours plus 2:03:04, so 50:03:04. An
// end before the start gives 00:00:00, and a start that is no date, 30 February, gives empty text.
TEST(ScanLog, Durations) {
  const struct {
    const char* name;
    uint16_t langId;
    LocalTime start, end;
    const char* text;
  } cases[] = {
      {"83_seconds_us", 0x0409, at(2010, 3, 19, 23, 16, 44), at(2010, 3, 19, 23, 18, 7), "0:01:23"},
      {"83_seconds_german", 0x0407, at(2010, 3, 19, 23, 16, 44), at(2010, 3, 19, 23, 18, 7),
       "00:01:23"},
      {"no_time", 0x040C, at(2010, 3, 19, 23, 16, 44), at(2010, 3, 19, 23, 16, 44), "00:00:00"},
      {"over_midnight_and_year", 0x0407, at(2009, 12, 31, 23, 59, 30), at(2010, 1, 1, 0, 0, 40),
       "00:01:10"},
      {"just_under_a_day", 0x0407, at(2010, 2, 28, 0, 0, 0), at(2010, 2, 28, 23, 59, 59),
       "23:59:59"},
      {"exactly_a_day", 0x0409, at(2010, 2, 28, 10, 0, 0), at(2010, 3, 1, 10, 0, 0), "24:00:00"},
      {"a_day_and_more", 0x0407, at(2012, 2, 28, 10, 0, 0), at(2012, 3, 1, 12, 3, 4), "50:03:04"},
      {"many_days", 0x040C, at(2010, 1, 1, 0, 0, 0), at(2010, 1, 11, 0, 0, 9), "240:00:09"},
      {"clock_set_back", 0x0407, at(2010, 10, 31, 2, 59, 0), at(2010, 10, 31, 2, 10, 0),
       "00:00:00"},
      {"start_not_a_date", 0x0407, at(2010, 2, 30, 0, 0, 0), at(2010, 3, 1, 0, 0, 0), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Ten days and nine seconds give 240:00:09, so hours never roll over into days.
    EXPECT_EQ(toUtf8(scanDurationText(c.langId, c.start, c.end, systemDateTimeFormat())), c.text);
  }
}

// The proposal is "scan_" with the start's two-digit year, month and day, a dash, then hour,
// minute and second, each padded to two digits: 03:04:05 on 2 January 2010 gives
// scan_100102-030405.log.
TEST(ScanLog, DefaultFileName) {
  const struct {
    LocalTime start;
    const char* name;
  } cases[] = {
      {at(2009, 12, 8, 15, 30, 5), "scan_091208-153005.log"},
      {at(2010, 1, 2, 3, 4, 5), "scan_100102-030405.log"},
      {at(2031, 11, 30, 23, 59, 59), "scan_311130-235959.log"},
  };
  for (const auto& c : cases) EXPECT_EQ(toUtf8(defaultLogFileName(c.start)), c.name);
}

}  // namespace
}  // namespace vorunda
