// The words of each cause of an incomplete scan.
#include "reports/incomplete_causes.h"

#include "utils/placeholders.h"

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

}  // namespace vorunda
