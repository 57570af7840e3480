// What the console scanner prints: the progress line, the results table and the JSON
// report, all from the shared scan results.
#pragma once

#include <cstdint>
#include <string>

#include "scan_thread/scan_thread.h"

namespace vorunda {

// A text for the console: every control character (C0 with ESC, DEL, and C1 from U+0080
// to U+009F) written as a visible escape "\x1B" (two upper-case hex digits), so that a
// name cannot move the cursor, clear the screen, retitle the window, ring or hide what
// follows it; a NUL becomes "\x00" and never ends the text. Everything else unchanged.
std::u16string consoleVisible(std::u16string_view text);

// "[ 42%] item", cut so that the whole line fits `width` columns (UTF-8 out). The item is
// written as consoleVisible gives it.
std::string progressLine(uint32_t percent, std::u16string_view item, size_t width);

// The results: a header line with the counters, then, when the scan is incomplete, a line
// "Scan incomplete, no verdict on this PC: CAUSE." (scanIncompleteCause), then one block
// per detection (risk, source, number of locations, name) with its locations indented
// below; "No malware found." only for a complete scan with an empty list. Names and
// locations are written as consoleVisible gives them. UTF-8, lines ending in "\n", never
// a NUL byte.
std::string resultsTable(const ScanResults& results);

// What the JSON report records of the run besides the results.
struct ReportSettings {
  std::u16string versionText;
  std::u16string language;    // the locale tag of the interface language
  std::string updateServer;   // host[:port] asked
  bool debugDump = false;
};

// The JSON report: "status" ("complete" or "incomplete"), "error" (null or the cause of an
// incomplete scan), settings, counters, times and every detection with its locations.
std::string jsonReport(const ScanResults& results, const ReportSettings& settings);

// The same with the cause given: "" reports a complete scan. For a run that ended before
// its scan (no connection for the version query), whose results are empty.
std::string jsonReport(const ScanResults& results, const ReportSettings& settings,
                       const std::string& cause);

// The console scanner's exit codes.
enum ConsoleExitCode {
  kExitClean = 0,         // the scan could find out, and found nothing
  kExitFound = 1,         // detections found by a complete scan
  kExitNoConnection = 2,  // no connection to the update server; the user's retries ran out
  kExitWrongUsage = 3,
  kExitIncomplete = 4,    // the scan ran but could not find out (scanIncompleteCause)
};

// The exit code of a scan that ran: 2 when it gave up for want of a connection, 4 when it
// is incomplete (even with detections: the list is then not the whole truth), else 1 with
// detections and 0 without.
int consoleExitCode(ScanOutcome outcome, const ScanResults& results);

// The line for standard error that names why a scan gave no verdict ("vorunda-scan: ..."
// ending in a line feed); "" for exit codes 0 and 1.
std::string consoleOutcomeLine(ScanOutcome outcome, const ScanResults& results);

// JSON string literal of a UTF-16 text (quotes included).
std::string jsonString(std::u16string_view text);

}  // namespace vorunda
