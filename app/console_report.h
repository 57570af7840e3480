// What the console scanner prints: the progress line, the results table and the JSON
// report, all from the shared scan results.
#pragma once

#include <cstdint>
#include <string>

#include "app/scan_thread.h"

namespace vorunda {

// "[ 42%] item", cut so that the whole line fits `width` columns (UTF-8 out).
std::string progressLine(uint32_t percent, std::u16string_view item, size_t width);

// The results: a header line with the counters, then one block per detection (risk,
// source, number of locations, name) with its locations indented below; "No malware
// found." when the list is empty. UTF-8, lines ending in "\n".
std::string resultsTable(const ScanResults& results);

// What the JSON report records of the run besides the results.
struct ReportSettings {
  std::u16string versionText;
  std::u16string language;    // the locale tag of the interface language
  std::string updateServer;   // host[:port] asked
  bool debugDump = false;
};

// The JSON report: settings, counters, times and every detection with its locations.
std::string jsonReport(const ScanResults& results, const ReportSettings& settings);

// JSON string literal of a UTF-16 text (quotes included).
std::string jsonString(std::u16string_view text);

}  // namespace vorunda
