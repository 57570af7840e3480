// The scan thread: one pass from the trace checks over the process inventory and the file
// signatures to the lookup at the update server, feeding the shared scan state that the
// window (or the console scanner) watches.
#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "scan_thread/scan_thread_verdict.h"
#include "lookup/http_exchange.h"
#include "utils/service_addresses.h"
#include "platform/clock.h"
#include "platform/sockets.h"
#include "platform/standard_output.h"
#include "platform/tree_listing.h"
#include "platform/wow64.h"
#include "resources/ui_strings.h"
#include "scan/detection_list.h"
#include "scan/scan_counters.h"
#include "scan/scan_observer.h"
#include "utils/app_settings.h"

namespace vorunda {

class ModuleResources;
class Registry;
class Environment;
class FileProbe;
class Processes;
class Volumes;
class FileReader;

// Everything a scan leaves behind for the window, the log and the console report. The scan
// thread writes it; other threads only read. The times are published by the flags: read
// scanStartTime once `started` is true and scanEndTime once `lookupDone` is true.
struct ScanResults {
  ScanProgress progress;
  DetectionList detections{progress};
  LocalTime scanStartTime;
  LocalTime scanEndTime;
  std::atomic<uint32_t> processCount{0};
  std::atomic<uint32_t> traceHits{0};       // the document's traces= value
  std::atomic<uint32_t> sectionCount{0};    // the document's num= value
  std::atomic<uint32_t> elapsedSeconds{0};  // the document's time= value
  // Wall time of each phase in milliseconds, for reports and measurements.
  std::atomic<uint32_t> traceMilliseconds{0};
  std::atomic<uint32_t> inventoryMilliseconds{0};
  std::atomic<uint32_t> signatureMilliseconds{0};
  std::atomic<uint32_t> lookupMilliseconds{0};
  std::atomic<bool> started{false};
  std::atomic<bool> lookupDone{false};
  std::atomic<bool> ended{false};
  // Whether the scan could find out: the trace container verified and inflated whole, and
  // what the last lookup post came to (with the reply's status code).
  std::atomic<bool> traceDatabaseVerified{false};
  std::atomic<LookupOutcome> lookupOutcome{LookupOutcome::NotPosted};
  std::atomic<int> lookupStatus{0};
};

// Whether the scan found out (decideScanVerdict over the database flag and the lookup's
// outcome and status). Read once the scan has ended.
ScanVerdict scanVerdict(const ScanResults& results);

// Why the scan's results are no verdict on the machine, for the console: "" when the
// verdict is complete; otherwise its causes ("the trace database did not verify", the
// lookup's outcome text), joined by "; ". Read once the scan has ended.
std::string scanIncompleteCause(const ScanResults& results);

// What the scan thread needs from the side that shows it. The progress feed's view changes
// arrive through ScanObserver; the rest are the thread's own requests.
class ScanHost : public ScanObserver {
 public:
  // The scan begins: show progress on the taskbar button where that exists.
  virtual void scanStarting() {}
  // No connection to the update server could be made. Shows the connection prompt with
  // `title` and `message`; true to try again (Yes), false to give up (No).
  virtual bool retryConnection(const std::u16string& title, const std::u16string& message) = 0;
  // The user gave up: close the main window (synchronously).
  virtual void closeMainWindow() {}
};

// The machine the scan looks at.
struct ScanSystem {
  ModuleResources& resources;
  Registry& registry;
  Environment& environment;
  FileProbe& fileProbe;
  MachineView view;  // thirtyTwoBitView() in the program
  Processes& processes;
  Volumes& volumes;
  FileReader& files;
  Clock& clock;
  std::ostream& diagnostics;  // the trace checks' lines about malformed records
  ProgramOutput& output;      // the program's output lines ("failed", "error: N", "Results:")
  // The listings the trace checks decide most traces by (systemTreeListing() in the
  // programs); none: every trace is tested by its own open.
  TreeListing* listing = nullptr;
};

struct ScanOptions {
  uint32_t osMajor = 0;
  uint32_t osMinor = 0;
  std::u16string localeTag;
  std::u16string refer;
  bool debugDump = false;
  std::u16string dumpFolder;  // where the debug dumps go; empty: the current folder
  UpdateServerAddress server;
  SocketTimeouts timeouts;
  // The [connection] texts of the prompt.
  UiStrings::Connection connection;
};

// The options of a scan as both programs start it: the settings record's system, language,
// referrer, debug switch and resolved update server, and the connection prompt's texts.
// The dump folder and the time-outs keep their defaults.
ScanOptions scanOptionsFor(const AppSettings& settings, const UiStrings& strings);

enum class ScanOutcome {
  Completed,  // the lookup was posted and its reply read
  GaveUp,     // no connection, and the host declined to try again
};

// Runs one scan on the calling thread, in the fixed order: traces, inventory, signatures,
// document, debug dumps, lookup. Returns once the lookup has been read or given up.
ScanOutcome runScan(const ScanSystem& system, const ScanOptions& options, ScanHost& host,
                    ScanResults& results);

// The name and type under which the executable embeds the trace container (data/vorunda.rc).
inline constexpr char16_t kTraceContainerName[] = u"IDR_TRACE_SIGNATURES";
inline constexpr char16_t kTraceContainerType[] = u"TRACE_SIGNATURES";

}  // namespace vorunda
