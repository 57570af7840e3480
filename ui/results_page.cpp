// The results page's decisions.
#include "ui/results_page.h"

#include "ui/control_texts.h"

namespace vorunda {
namespace {

std::u16string causeWords(const UiStrings::Scanner& words, IncompleteCause cause, int status) {
  switch (cause) {
    case IncompleteCause::TraceDatabase: return words.causeTraceDatabase;
    case IncompleteCause::NoConnection: return words.causeNoConnection;
    case IncompleteCause::LookupNotMade:
    case IncompleteCause::NotSent: return words.causeNotSent;
    case IncompleteCause::ClosedEarly: return words.causeClosedEarly;
    case IncompleteCause::ReceiveFailed: return words.causeReceiveFailed;
    case IncompleteCause::TooLarge: return words.causeTooLarge;
    case IncompleteCause::DeadlinePassed: return words.causeDeadlinePassed;
    case IncompleteCause::NotLookupReply: return words.causeNotLookupReply;
    case IncompleteCause::HttpStatus:
      // Without a status line the answer was no HTTP reply at all: not the server's.
      return status != 0 ? formatCount(words.causeHttpStatus, status) : words.causeNotLookupReply;
  }
  return words.causeNotLookupReply;
}

}  // namespace

std::u16string incompleteCauseText(const UiStrings::Scanner& words, const ScanVerdict& verdict) {
  std::u16string text;
  for (uint8_t i = 0; i < verdict.causeCount; ++i) {
    if (!text.empty()) text += u' ';
    text += causeWords(words, verdict.causes[i], verdict.httpStatus);
  }
  return text;
}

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

std::u16string waitingScanLineText(const UiStrings& strings, uint32_t percent, bool scanEnded) {
  if (scanEnded || percent != 99) return {};
  return strings.scanner.waitingForReply;
}

}  // namespace vorunda
