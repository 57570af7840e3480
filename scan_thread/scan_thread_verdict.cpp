// The completeness decision.
#include "scan_thread/scan_thread_verdict.h"

namespace vorunda {
namespace {

// The cause of a lookup that gave no verdict; false for a complete one.
bool lookupCause(LookupOutcome outcome, IncompleteCause& cause) {
  switch (outcome) {
    case LookupOutcome::Complete: return false;
    case LookupOutcome::NotPosted: cause = IncompleteCause::LookupNotMade; return true;
    case LookupOutcome::NoConnection: cause = IncompleteCause::NoConnection; return true;
    case LookupOutcome::NotSent: cause = IncompleteCause::NotSent; return true;
    case LookupOutcome::ClosedEarly: cause = IncompleteCause::ClosedEarly; return true;
    case LookupOutcome::ReceiveFailed: cause = IncompleteCause::ReceiveFailed; return true;
    case LookupOutcome::TooLarge: cause = IncompleteCause::TooLarge; return true;
    case LookupOutcome::DeadlinePassed: cause = IncompleteCause::DeadlinePassed; return true;
    case LookupOutcome::NotLookupReply: cause = IncompleteCause::NotLookupReply; return true;
    case LookupOutcome::HttpStatus: cause = IncompleteCause::HttpStatus; return true;
  }
  // An outcome this switch does not know is no verdict either.
  cause = IncompleteCause::NotLookupReply;
  return true;
}

}  // namespace

ScanVerdict decideScanVerdict(bool traceDatabaseVerified, LookupOutcome outcome, int status) {
  ScanVerdict verdict;
  if (!traceDatabaseVerified) verdict.causes[verdict.causeCount++] = IncompleteCause::TraceDatabase;
  IncompleteCause cause;
  if (lookupCause(outcome, cause)) verdict.causes[verdict.causeCount++] = cause;
  verdict.httpStatus = status;
  return verdict;
}

}  // namespace vorunda
