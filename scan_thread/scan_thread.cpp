// The scan thread's one pass, step by step.
#include "scan_thread/scan_thread.h"

#include <chrono>
#include <vector>

#include "lookup/http_exchange.h"
#include "lookup/lookup_request.h"
#include "lookup/scan_lookup_listener.h"
#include "platform/file_writer.h"
#include "platform/module_resources.h"
#include "utils/text.h"
#include "scan/file_signatures.h"
#include "scan/process_inventory.h"
#include "scan/trace_checks.h"
#include "scan/trace_database.h"

namespace vorunda {
namespace {

// Loads the embedded trace container into `database` from a private copy of the
// resource, and tests every trace against the machine.
void checkTraces(const ScanSystem& system, ScanResults& results) {
  ResourceBytes resource = system.resources.find(kTraceContainerType, kTraceContainerName);
  TraceDatabase database;
  {
    std::vector<uint8_t> copy(resource.data, resource.data + resource.size);
    size_t total = database.load(copy.data(), copy.size(), system.registry, system.environment,
                                 system.view.firstView);
    results.progress.counters.tracesTotal.store(uint32_t(total), std::memory_order_release);
    results.traceDatabaseVerified.store(database.loadedWhole(), std::memory_order_release);
  }
  TraceCheckSystem checks{system.registry, system.fileProbe, system.view, system.diagnostics,
                          system.listing};
  runTraceChecks(database, checks, results.progress, results.detections);
  database.release();
}

void writeDebugDumps(const ScanOptions& options, const std::string& document,
                     const SignatureList& signatures) {
  // A dump that cannot be written is skipped without a word.
  writeWholeFile(options.dumpFolder + u"request.txt", document.data(), document.size());
  std::string unscannable = utf16leBytes(signatures.unscannableText());
  writeWholeFile(options.dumpFolder + u"unscannable files.txt", unscannable.data(),
                 unscannable.size());
}

// Measures the wall time between marks, for the phase figures of the results.
class PhaseTimer {
 public:
  uint32_t lap() {
    auto now = std::chrono::steady_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - last_).count();
    last_ = now;
    return uint32_t(ms);
  }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// The inventory phase: the module files of every running process, counted for the
// progress before any of them is read.
void takeInventory(ProcessInventory& inventory, ScanResults& results) {
  ScanCounters& counters = results.progress.counters;
  counters.filesScanned.store(0, std::memory_order_release);
  counters.filesTotal.store(inventory.build(), std::memory_order_release);
  results.processCount.store(inventory.processCount(), std::memory_order_release);
}

// The signature phase: the four signatures of each module file, every file reported to
// the progress as it is read. Returns the number of sections listed.
uint32_t computeSignatures(const ProcessInventory& inventory, FileReader& files, SignatureList& signatures,
                           ScanResults& results) {
  const uint32_t sectionCount = signatures.build(
      inventory.modulePaths(), files,
      [&](std::u16string_view path) { reportScannedFile(results.progress, path); });
  results.sectionCount.store(sectionCount, std::memory_order_release);
  return sectionCount;
}

LookupFacts lookupFactsOf(const ScanOptions& options, uint32_t startTick, uint32_t finishTick,
                          uint32_t sectionCount, uint32_t traceHits) {
  LookupFacts facts;
  facts.startTick = startTick;
  facts.finishTick = finishTick;
  facts.osMajor = options.osMajor;
  facts.osMinor = options.osMinor;
  facts.localeTag = options.localeTag;
  facts.refer = options.refer;
  facts.sectionCount = sectionCount;
  facts.traceHits = traceHits;
  return facts;
}

// Posts the lookup until its reply has been read, asking the host after each failed
// connection whether to try again. Returns GaveUp when the host declines.
ScanOutcome postUntilAnswered(HttpExchange& exchange, const std::string& document,
                              const std::vector<std::u16string>& sectionPaths, ScanLookupListener& listener,
                              const ScanOptions& options, ScanHost& host) {
  while (!exchange.postLookup(document, sectionPaths, listener)) {
    if (!host.retryConnection(options.connection.title, promptText(options.connection)))
      return ScanOutcome::GaveUp;
  }
  return ScanOutcome::Completed;
}

// The lookup phase: the request `document` is posted and the reply turned into
// detections as it arrives; the document is freed once sent. Stores the exchange's
// status, outcome and time; a completed lookup marks the scan's end, a given-up one
// closes the host's main window.
ScanOutcome lookupPhase(const ScanSystem& system, const ScanOptions& options, ScanHost& host,
                        std::string& document, const SignatureList& signatures, PhaseTimer& phases,
                        ScanResults& results) {
  phases.lap();
  HttpExchange exchange(options.server, system.output, options.timeouts);
  ScanLookupListener listener(results.detections, results.progress);
  const std::vector<std::u16string> sectionPaths = sectionPathsOf(signatures);
  const ScanOutcome outcome = postUntilAnswered(exchange, document, sectionPaths, listener, options, host);
  document.clear();
  document.shrink_to_fit();
  results.lookupStatus.store(exchange.statusCode(), std::memory_order_release);
  results.lookupOutcome.store(exchange.outcome(), std::memory_order_release);

  results.lookupMilliseconds.store(phases.lap(), std::memory_order_release);
  if (outcome == ScanOutcome::Completed) {
    results.scanEndTime = system.clock.localTime();
    results.lookupDone.store(true, std::memory_order_release);
  } else {
    host.closeMainWindow();
  }
  exchange.release();
  return outcome;
}

}  // namespace

ScanVerdict scanVerdict(const ScanResults& results) {
  return decideScanVerdict(results.traceDatabaseVerified.load(std::memory_order_acquire),
                           results.lookupOutcome.load(std::memory_order_acquire),
                           results.lookupStatus.load(std::memory_order_acquire));
}

namespace {

// The console's words for one cause: the exchange's own line for a lookup outcome.
std::string consoleCauseText(IncompleteCause cause, int status) {
  switch (cause) {
    case IncompleteCause::TraceDatabase: return "the trace database did not verify";
    case IncompleteCause::LookupNotMade: return "the lookup was not made";
    case IncompleteCause::NoConnection: return lookupOutcomeText(LookupOutcome::NoConnection, status);
    case IncompleteCause::NotSent: return lookupOutcomeText(LookupOutcome::NotSent, status);
    case IncompleteCause::ClosedEarly: return lookupOutcomeText(LookupOutcome::ClosedEarly, status);
    case IncompleteCause::ReceiveFailed:
      return lookupOutcomeText(LookupOutcome::ReceiveFailed, status);
    case IncompleteCause::TooLarge: return lookupOutcomeText(LookupOutcome::TooLarge, status);
    case IncompleteCause::DeadlinePassed:
      return lookupOutcomeText(LookupOutcome::DeadlinePassed, status);
    case IncompleteCause::NotLookupReply:
      return lookupOutcomeText(LookupOutcome::NotLookupReply, status);
    case IncompleteCause::HttpStatus: return lookupOutcomeText(LookupOutcome::HttpStatus, status);
  }
  return "the scan could not find out";
}

}  // namespace

std::string scanIncompleteCause(const ScanResults& results) {
  const ScanVerdict verdict = scanVerdict(results);
  std::string cause;
  for (uint8_t i = 0; i < verdict.causeCount; ++i)
    cause += (cause.empty() ? "" : "; ") + consoleCauseText(verdict.causes[i], verdict.httpStatus);
  return cause;
}

ScanOutcome runScan(const ScanSystem& system, const ScanOptions& options, ScanHost& host,
                    ScanResults& results) {
  ScanCounters& counters = results.progress.counters;
  host.scanStarting();

  const uint32_t startTick = system.clock.tickCount();
  results.scanStartTime = system.clock.localTime();
  results.started.store(true, std::memory_order_release);

  PhaseTimer phases;
  checkTraces(system, results);
  results.traceMilliseconds.store(phases.lap(), std::memory_order_release);
  const uint32_t traceHits = counters.objectsDetected.load(std::memory_order_acquire);
  results.traceHits.store(traceHits, std::memory_order_release);

  ProcessInventory inventory(system.processes, system.volumes);
  takeInventory(inventory, results);
  results.inventoryMilliseconds.store(phases.lap(), std::memory_order_release);

  SignatureList signatures;
  const uint32_t sectionCount = computeSignatures(inventory, system.files, signatures, results);
  results.signatureMilliseconds.store(phases.lap(), std::memory_order_release);

  const uint32_t finishTick = system.clock.tickCount();
  results.elapsedSeconds.store((finishTick - startTick) / 1000, std::memory_order_release);

  const LookupFacts facts = lookupFactsOf(options, startTick, finishTick, sectionCount, traceHits);
  std::string document = LookupRequest::compose(
      facts, traceSectionsOf(results.detections, counters.traceDetectionCount.load()),
      signatures.signatureText());

  const bool socketsStarted = startSocketsForExchanges(system.output);
  if (options.debugDump) writeDebugDumps(options, document, signatures);
  const ScanOutcome outcome = lookupPhase(system, options, host, document, signatures, phases, results);
  if (socketsStarted) stopSocketLibrary();
  results.ended.store(true, std::memory_order_release);
  return outcome;
}

ScanOptions scanOptionsFor(const AppSettings& settings, const UiStrings& strings) {
  ScanOptions options;
  options.osMajor = settings.osMajor;
  options.osMinor = settings.osMinor;
  options.localeTag = settings.localeTag;
  options.refer = settings.refer;
  options.debugDump = settings.debugDump;
  options.server = settings.services.updateServer;
  options.connection = strings.connection;
  return options;
}

}  // namespace vorunda
