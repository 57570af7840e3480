// The trace phase over a trace container against the real system, side by side with the
// bare system calls that the same records cost per trace, in one run:
//   trace_phase_bench_win32.exe CONTAINER [ROUNDS]
// Runs the per-trace checks, the checks by listing and the bare calls in turn. Prints the
// time of each, the ratios, and the calls each way made. Run it on a clean prefix:
// what it measures is the cost of absent traces, which is what a clean machine pays.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/file_probe.h"
#include "platform/registry.h"
#include "platform/tree_listing.h"
#include "platform/win32/wide.h"
#include "platform/wow64.h"
#include "platform/win32/registry_hives.h"
#include "scan/detection_list.h"
#include "scan/scan_counters.h"
#include "scan/trace_checks.h"
#include "scan/location_token_table.h"
#include "scan/trace_database.h"
#include "scan/trace_record.h"

namespace vorunda {
namespace {

// One system test that the checks make for a record, worked out beforehand.
struct Probe {
  bool file;
  std::u16string path;  // file path, or key path
  HKEY hive = nullptr;
  std::u16string valueName;
};

// File paths are taken where the 32-bit program's opens land, as the checks test them.
std::vector<Probe> probesOf(const std::vector<TraceRecord>& records,
                            const LocationTokenTable& tokens, const MachineView& view) {
  std::vector<Probe> probes;
  std::ostringstream quiet;
  for (const TraceRecord& record : records) {
    int kind = traceKind(record);
    if (kind == kFileTraceKind) {
      std::u16string path;
      if (traceFilePath(record, tokens, path))
        probes.push_back({true, redirectedPath(view, path), nullptr, {}});
    } else if (kind == kRegistryTraceKind) {
      RegistryHive hive;
      if (!traceHive(record, hive, quiet)) continue;
      std::u16string key = traceKeyPath(record);
      if (key.empty()) continue;
      probes.push_back({false, key, hiveHandle(hive), traceValueName(record)});
    }
  }
  return probes;
}

// Exactly the calls the checks make, nothing around them. Returns the number present.
size_t bareSystemCalls(const std::vector<Probe>& probes, const MachineView& machine) {
  const bool wow64 = machine.wow64;
  const REGSAM firstView = machine.firstView == RegistryView::Wow64_32 ? KEY_WOW64_32KEY : 0;
  size_t present = 0;
  BYTE data[520];
  for (const Probe& p : probes) {
    if (p.file) {
      HANDLE h = CreateFileW(wide(p.path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        ++present;
      }
      continue;
    }
    for (int view = 0; view < (wow64 ? 2 : 1); ++view) {
      HKEY key;
      REGSAM access = KEY_READ | (view ? KEY_WOW64_64KEY : firstView);
      if (RegOpenKeyExW(p.hive, wide(p.path), 0, access, &key) != ERROR_SUCCESS) continue;
      bool hit = true;
      if (!p.valueName.empty()) {
        DWORD type, size = sizeof data;
        LONG status = RegQueryValueExW(key, wide(p.valueName), nullptr, &type, data, &size);
        hit = status == ERROR_SUCCESS || status == ERROR_MORE_DATA;
      }
      RegCloseKey(key);
      if (hit) ++present;
    }
  }
  return present;
}

double seconds(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER frequency) {
  return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

int run(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: trace_phase_bench_win32 CONTAINER [ROUNDS]\n");
    return 2;
  }
  int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TraceDatabase database;
  const MachineView view = thirtyTwoBitView();
  if (database.load(bytes.data(), bytes.size(), systemRegistry(), systemEnvironment(),
                    view.firstView) == 0) {
    std::fprintf(stderr, "trace_phase_bench_win32: no records in %s\n", argv[1]);
    return 1;
  }
  const bool wow64 = view.wow64;
  std::vector<TraceRecord> records;
  for (size_t i = 0; i < database.recordCount(); ++i) records.push_back(database.record(i));
  const std::vector<Probe> probes = probesOf(records, database.tokens(), view);
  size_t fileProbes = 0;
  for (const Probe& p : probes) fileProbes += p.file;

  LARGE_INTEGER frequency, t0, t1;
  QueryPerformanceFrequency(&frequency);
  std::vector<double> phase, listed, bare;
  size_t phaseHits = 0, listedHits = 0, bareHits = 0;
  TraceCallCounts perTraceCalls, listedCalls;
  // Alternate the two so that neither profits from a warmer system; the first round of
  // each warms the caches and is not counted.
  for (int round = 0; round <= rounds; ++round) {
    ScanProgress progress;  // no observer: changes go nowhere
    progress.counters.tracesTotal = uint32_t(database.recordCount());
    DetectionList detections(progress);
    std::ostringstream diagnostics;
    TraceCheckSystem system{systemRegistry(), systemFileProbe(), view, diagnostics};
    QueryPerformanceCounter(&t0);
    perTraceCalls = runTraceChecks(database, system, progress, detections);
    QueryPerformanceCounter(&t1);
    if (round) phase.push_back(seconds(t0, t1, frequency));
    phaseHits = progress.counters.objectsDetected;

    {
      ScanProgress listedProgress;
      listedProgress.counters.tracesTotal = uint32_t(database.recordCount());
      DetectionList listedDetections(listedProgress);
      TraceCheckSystem listing{systemRegistry(), systemFileProbe(), view, diagnostics,
                               &systemTreeListing()};
      QueryPerformanceCounter(&t0);
      listedCalls = runTraceChecks(database, listing, listedProgress, listedDetections);
      QueryPerformanceCounter(&t1);
      if (round) listed.push_back(seconds(t0, t1, frequency));
      listedHits = listedProgress.counters.objectsDetected;
    }

    QueryPerformanceCounter(&t0);
    bareHits = bareSystemCalls(probes, view);
    QueryPerformanceCounter(&t1);
    if (round) bare.push_back(seconds(t0, t1, frequency));
  }
  // On a busy machine the load drifts within seconds, so the whole-phase figures above are
  // noisy. Here both run over the same slice of 500 records, one right after the other
  // (their order swapped every slice), so that each slice's pair sees the same load.
  double slicedPhase = 0, slicedBare = 0;
  {
    ScanProgress progress;
    progress.counters.tracesTotal = uint32_t(records.size());
    DetectionList detections(progress);
    std::ostringstream diagnostics;
    TraceCheckSystem system{systemRegistry(), systemFileProbe(), view, diagnostics};
    const size_t slice = 500;
    for (size_t from = 0, n = 0; from < records.size(); from += slice, ++n) {
      std::vector<TraceRecord> part(records.begin() + from,
                                    records.begin() + std::min(records.size(), from + slice));
      std::vector<Probe> partProbes = probesOf(part, database.tokens(), view);
      for (int k = 0; k < 2; ++k) {
        bool phaseNow = (k == 0) == (n % 2 == 0);
        QueryPerformanceCounter(&t0);
        if (phaseNow)
          runTraceChecks(part, database.tokens(), system, progress, detections);
        else
          bareSystemCalls(partProbes, view);
        QueryPerformanceCounter(&t1);
        (phaseNow ? slicedPhase : slicedBare) += seconds(t0, t1, frequency);
      }
    }
  }

  // The two kinds of system call apart, once each, for their cost per call.
  std::vector<Probe> fileOnly, registryOnly;
  for (const Probe& p : probes) (p.file ? fileOnly : registryOnly).push_back(p);
  QueryPerformanceCounter(&t0);
  bareSystemCalls(fileOnly, view);
  QueryPerformanceCounter(&t1);
  double fileSeconds = seconds(t0, t1, frequency);
  QueryPerformanceCounter(&t0);
  bareSystemCalls(registryOnly, view);
  QueryPerformanceCounter(&t1);
  double registrySeconds = seconds(t0, t1, frequency);

  std::sort(phase.begin(), phase.end());
  std::sort(listed.begin(), listed.end());
  std::sort(bare.begin(), bare.end());
  double phaseMedian = phase[phase.size() / 2], bareMedian = bare[bare.size() / 2];
  double listedMedian = listed[listed.size() / 2];
  std::printf("records %zu, tests %zu (files %zu, registry %zu), wow64 %d, hits %zu / %zu / %zu"
              " (per trace / listing / bare)\n",
              database.recordCount(), probes.size(), fileProbes, probes.size() - fileProbes,
              int(wow64), phaseHits, listedHits, bareHits);
  std::printf("listing phase    median %.3f s  min %.3f s  (%.3f of the per-trace phase)\n",
              listedMedian, listed.front(), listedMedian / phaseMedian);
  std::printf("calls per trace: %u tests by their own call\n", perTraceCalls.traceTests);
  std::printf("calls by listing: %u listings (%u failed), %u tests by their own call (%u of them"
              " fallbacks), %u tests ruled out by the listings\n",
              listedCalls.listings, listedCalls.listingFailures, listedCalls.traceTests,
              listedCalls.fallbacks, listedCalls.ruledOut);
  std::printf("per-trace phase  median %.3f s  min %.3f s  (%.2f us per test)\n", phaseMedian,
              phase.front(), phaseMedian * 1e6 / double(probes.size()));
  std::printf("bare system calls median %.3f s  min %.3f s  (%.2f us per test)\n", bareMedian,
              bare.front(), bareMedian * 1e6 / double(probes.size()));
  std::printf("files alone %.3f s (%.2f us per CreateFileW), registry alone %.3f s (%.2f us per test)\n",
              fileSeconds, fileSeconds * 1e6 / double(std::max<size_t>(1, fileOnly.size())),
              registrySeconds,
              registrySeconds * 1e6 / double(std::max<size_t>(1, registryOnly.size())));
  std::printf("ratio phase / system calls: median %.3f, min/min %.3f\n", phaseMedian / bareMedian,
              phase.front() / bare.front());
  std::printf("interleaved slices: phase %.3f s, system calls %.3f s, ratio %.3f\n", slicedPhase,
              slicedBare, slicedPhase / slicedBare);
  return 0;
}

}  // namespace
}  // namespace vorunda

int main(int argc, char** argv) { return vorunda::run(argc, argv); }
