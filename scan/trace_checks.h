// The trace checks: every record of the trace database tested against this machine's
// files and registry, each present trace a hit in the detection list. They drive the
// progress from 0 to 30 percent.
#pragma once

#include <iosfwd>
#include <vector>

#include "platform/file_probe.h"
#include "platform/registry.h"
#include "platform/tree_listing.h"
#include "platform/wow64.h"
#include "scan/detection_list.h"
#include "scan/scan_counters.h"
#include "scan/trace_record.h"

namespace vorunda {

class LocationTokenTable;
class TraceDatabase;

// What the checks reach of the system.
struct TraceCheckSystem {
  Registry& registry;
  FileProbe& files;
  // The 32-bit program's view of the machine (thirtyTwoBitView), taken once before the
  // checks: the view of each registry trace's first test; with `wow64` every registry
  // trace is tested in the 64-bit view as well; file paths are redirected as the 32-bit
  // program's would be.
  const MachineView& view;
  // Where the diagnostics of malformed registry records go (the standard output stream
  // in the program).
  std::ostream& diagnostics;
  // The listings that rule traces out before their own tests; none: every trace is
  // tested by its own open (the per-trace checks).
  TreeListing* listing = nullptr;
};

// The calls a trace phase made, for the benchmark and the comparison of the two ways.
struct TraceCallCounts {
  uint32_t listings = 0;         // folders and keys listed (one enumeration each)
  uint32_t listingFailures = 0;  // of those, listings that could not be made whole
  uint32_t traceTests = 0;       // tests by the trace's own call (a file open, a key in one view)
  uint32_t fallbacks = 0;        // of those, tests the listings could not decide
  uint32_t ruledOut = 0;         // tests the listings decided as misses, without a call
};

// Tests every record in database order. With a listing, a test whose path the listings
// show absent is a miss without a call; every other test makes its own call as below, so
// hits, their order, the progress steps and the counters are those of the per-trace
// checks:
//  - a file trace (kind 6) whose path resolves is one progress step (the path) and a hit
//    at that path when the file opens for reading where the 32-bit program's open lands
//    (redirectedPath); an unknown location token skips the record without a step;
//  - a registry trace (kind 7) is one progress step (its display text) and a hit when its
//    key opens in the first view and, if it names a value, that value exists (it reads
//    into 520 bytes, or is longer than that); with wow64 the 64-bit view is tested in the
//    same way, its hit added separately. A record without a
//    hive writes "Failed to get key, trace number: " and without a key path "Failed to get
//    trace subkey, trace number: ", each with the record's 0-based index, and is skipped
//    without a step;
//  - any other kind is skipped without a step.
// Every hit is medium risk under the record's name, at the path or display text. At the
// end the progress is set to exactly 30 and the indicator told. Returns the calls made.
TraceCallCounts runTraceChecks(const TraceDatabase& database, const TraceCheckSystem& system,
                               ScanProgress& progress, DetectionList& detections);

// The same over records and a token table of the caller's.
TraceCallCounts runTraceChecks(const std::vector<TraceRecord>& records,
                               const LocationTokenTable& tokens, const TraceCheckSystem& system,
                               ScanProgress& progress, DetectionList& detections);

}  // namespace vorunda
