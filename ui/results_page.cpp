// The results page's decisions.
#include "ui/results_page.h"

#include "reports/incomplete_causes.h"
#include "ui/control_texts.h"
#include "utils/placeholders.h"

namespace vorunda {

// A complete scan shows the red panel only when something was found. An incomplete scan always
// shows the panel, with the cause line. Its info text is chosen by count: for example, 3
// detections gives infoIncompleteInfected formatted with 3, and 0 gives infoIncomplete, never the
// clean text.
ResultsPage resultsPageFor(const UiStrings& strings, const ScanVerdict& verdict,
                           uint32_t detectionCount) {
  const UiStrings::Scanner& words = strings.scanner;
  ResultsPage page;
  page.complete = verdict.complete();
  if (page.complete) {
    page.warningPanel = detectionCount > 0;
    page.scanLine = words.finished;
    if (page.warningPanel) page.warning = warningPanelText(strings, detectionCount);
    page.info = infoPanelText(strings, detectionCount);
    return page;
  }
  page.warningPanel = true;
  page.scanLine = words.incomplete;
  page.warning = words.incompleteWarning;
  page.warningCause = incompleteCauseText(words, verdict);
  page.info = detectionCount > 0 ? formatCount(words.infoIncompleteInfected, int32_t(detectionCount))
                                 : words.infoIncomplete;
  return page;
}

// Only exactly 99 counts: 98 or 100 returns empty. Once scanEnded is true, it returns empty at any
// percent.
std::u16string waitingScanLineText(const UiStrings& strings, uint32_t percent, bool scanEnded) {
  if (scanEnded || percent != 99) return {};
  return strings.scanner.waitingForReply;
}

}  // namespace vorunda
