// The trace checks over the loaded database.
#include "scan/trace_checks.h"

#include <memory>
#include <ostream>
#include <string>

#include "scan/listed_tree.h"
#include "scan/location_token_table.h"
#include "scan/trace_database.h"
#include "scan/trace_record.h"

namespace vorunda {
namespace {

// Registry value data is read into a buffer of 260 UTF-16 units.
constexpr uint32_t kValueBufferBytes = 520;

// Whether the trace is present in one registry view: the key opens and, when a value is
// named, the value exists. A value longer than the buffer exists all the same; taking it
// for absent would hide the trace.
bool registryTracePresent(Registry& registry, RegistryHive hive, const std::u16string& keyPath,
                          const std::u16string& valueName, RegistryView view) {
  RegistryKey key = registry.openKey(hive, keyPath, view);
  if (!key) return false;
  bool present = true;
  if (!valueName.empty()) {
    uint32_t type = 0;
    std::u16string data;
    const long status = registry.queryValue(key, valueName, kValueBufferBytes, type, data);
    present = status == kRegistrySuccess || status == kRegistryMoreData;
  }
  registry.closeKey(key);
  return present;
}

// The state of one run: the listings (none for the per-trace checks) and the counts.
struct TracePass {
  std::unique_ptr<ListedTree> tree;
  TraceCallCounts counts;

  explicit TracePass(const TraceCheckSystem& system) {
    if (system.listing) tree = std::make_unique<ListedTree>(*system.listing, system.view);
  }

  // Whether the test must make its own call, counting it either way.
  bool needsCall(ListedPresence presence) {
    if (presence == ListedPresence::Absent) {
      ++counts.ruledOut;
      return false;
    }
    if (presence == ListedPresence::Undecided) ++counts.fallbacks;
    ++counts.traceTests;
    return true;
  }

  bool fileNeedsCall(const std::u16string& path) {
    return needsCall(tree ? tree->file(path) : ListedPresence::Candidate);
  }

  bool registryNeedsCall(RegistryHive hive, const std::u16string& keyPath,
                         const std::u16string& valueName, RegistryView view) {
    return needsCall(tree ? tree->registry(hive, keyPath, valueName, view)
                          : ListedPresence::Candidate);
  }

  TraceCallCounts finish() {
    if (tree) {
      counts.listings = tree->listings();
      counts.listingFailures = tree->listingFailures();
    }
    return counts;
  }
};

bool registryTest(TracePass& pass, Registry& registry, RegistryHive hive,
                  const std::u16string& keyPath, const std::u16string& valueName,
                  RegistryView view) {
  return pass.registryNeedsCall(hive, keyPath, valueName, view) &&
         registryTracePresent(registry, hive, keyPath, valueName, view);
}

void checkFileTrace(const TraceRecord& record, const LocationTokenTable& tokens,
                    const TraceCheckSystem& system, TracePass& pass, ScanProgress& progress,
                    DetectionList& detections) {
  std::u16string path;
  // An unknown token (or a path that cannot be formed) is no test at all.
  if (!traceFilePath(record, tokens, path)) return;
  reportScannedTrace(progress, path);
  // The hit names the path as the record gives it; the test goes where the 32-bit
  // program's open would land.
  const std::u16string opened = redirectedPath(system.view, path);
  if (pass.fileNeedsCall(opened) && system.files.opensForReading(opened))
    detections.addTraceHit(traceName(record), RiskLevel::Medium, path);
}

void checkRegistryTrace(const TraceRecord& record, size_t index, const TraceCheckSystem& system,
                        TracePass& pass, ScanProgress& progress, DetectionList& detections) {
  RegistryHive hive;
  if (!traceHive(record, hive, system.diagnostics)) {
    system.diagnostics << "Failed to get key, trace number: " << index << '\n';
    return;
  }
  std::u16string keyPath = traceKeyPath(record);
  if (keyPath.empty()) {
    system.diagnostics << "Failed to get trace subkey, trace number: " << index << '\n';
    return;
  }
  std::u16string valueName = traceValueName(record);
  std::u16string display = traceDisplayText(record);
  reportScannedTrace(progress, display);
  // The two views are separate tests: a key visible in both is two hits.
  if (registryTest(pass, system.registry, hive, keyPath, valueName, system.view.firstView))
    detections.addTraceHit(traceName(record), RiskLevel::Medium, display);
  if (system.view.wow64 &&
      registryTest(pass, system.registry, hive, keyPath, valueName, RegistryView::Wow64_64))
    detections.addTraceHit(traceName(record), RiskLevel::Medium, display);
}

// One record: a file or registry trace is tested, anything else skipped.
void checkRecord(const TraceRecord& record, size_t index, const LocationTokenTable& tokens,
                 const TraceCheckSystem& system, TracePass& pass, ScanProgress& progress,
                 DetectionList& detections) {
  switch (traceKind(record)) {
    case kFileTraceKind:
      checkFileTrace(record, tokens, system, pass, progress, detections);
      break;
    case kRegistryTraceKind:
      checkRegistryTrace(record, index, system, pass, progress, detections);
      break;
    default:
      break;
  }
}

// Skipped records leave tracesScanned below tracesTotal; the phase still ends at 30.
void endTracePhase(ScanProgress& progress) {
  progress.counters.progressPercent.store(30, std::memory_order_release);
  progress.notify(kIndicatorView);
}

}  // namespace

TraceCallCounts runTraceChecks(const TraceDatabase& database, const TraceCheckSystem& system,
                               ScanProgress& progress, DetectionList& detections) {
  TracePass pass(system);
  const size_t count = database.recordCount();
  for (size_t i = 0; i < count; ++i)
    checkRecord(database.record(i), i, database.tokens(), system, pass, progress, detections);
  endTracePhase(progress);
  return pass.finish();
}

TraceCallCounts runTraceChecks(const std::vector<TraceRecord>& records,
                               const LocationTokenTable& tokens, const TraceCheckSystem& system,
                               ScanProgress& progress, DetectionList& detections) {
  TracePass pass(system);
  for (size_t i = 0; i < records.size(); ++i)
    checkRecord(records[i], i, tokens, system, pass, progress, detections);
  endTracePhase(progress);
  return pass.finish();
}

}  // namespace vorunda
