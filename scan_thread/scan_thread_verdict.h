// Whether a scan found out: the one decision behind the console scanner's exit code and
// report, the window's results page and the scan log. A scan is complete only when the
// trace database verified and the lookup's reply was read whole as a lookup reply with
// status 200; every other case names its causes, so that nothing shows the clean verdict
// for a scan that could not look.
#pragma once

#include <cstdint>

#include "lookup/http_exchange.h"

namespace vorunda {

// Why a scan is no verdict on the machine. One per failed part: the database, the lookup.
enum class IncompleteCause : uint8_t {
  TraceDatabase,   // the embedded trace container did not verify or inflate whole
  LookupNotMade,   // the lookup was never posted
  NoConnection,    // no connection to the update server could be made
  NotSent,         // the request could not be sent whole
  ClosedEarly,     // the server closed the connection before the reply was whole
  ReceiveFailed,   // the reply broke off or stopped arriving (the silence limit)
  TooLarge,        // the reply reached its size limit
  DeadlinePassed,  // the whole reply missed its deadline
  NotLookupReply,  // the body is no lookup reply, or its framing is ambiguous
  HttpStatus,      // the status is not 200 (ScanVerdict::httpStatus holds it; 0: no HTTP reply)
};

struct ScanVerdict {
  // The causes in a fixed order: the database first, then the lookup. None: complete.
  IncompleteCause causes[2] = {};
  uint8_t causeCount = 0;
  int httpStatus = 0;  // the reply's status code, for IncompleteCause::HttpStatus

  bool complete() const { return causeCount == 0; }
};

// The verdict of a scan whose trace database did or did not verify and whose last lookup
// post came to `outcome` with the reply's `status` code.
ScanVerdict decideScanVerdict(bool traceDatabaseVerified, LookupOutcome outcome, int status);

}  // namespace vorunda
