// What the results page shows for a scan's verdict: the scan line, whether the red panel
// appears and what it says, and the information text. Decided here, portable and tested;
// the controls only draw it. A scan that could not find out never shows the clean verdict.
#pragma once

#include <cstdint>
#include <string>

#include "scan_thread/scan_thread_verdict.h"
#include "resources/ui_strings.h"

namespace vorunda {

struct ResultsPage {
  bool complete = true;
  // RedWarningPanel is created: something was found, or the scan is incomplete.
  bool warningPanel = false;
  std::u16string scanLine;      // Finished, or Incomplete
  std::u16string warning;       // the panel's first line: Attention1/2 or IncompleteWarning
  std::u16string warningCause;  // the panel's second line: the causes; empty when complete
  std::u16string info;          // InfoInfected, InfoClean, InfoIncomplete(Infected)
};

// The page for `verdict` with `detectionCount` detections listed (those found before a
// failure included).
ResultsPage resultsPageFor(const UiStrings& strings, const ScanVerdict& verdict,
                           uint32_t detectionCount);

// The scan line's text while the reply is awaited: once the bar has crept to 99 % and the
// scan has not ended, the line says what the program waits for. Empty: keep the line.
std::u16string waitingScanLineText(const UiStrings& strings, uint32_t percent, bool scanEnded);

}  // namespace vorunda
