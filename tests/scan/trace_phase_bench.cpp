// What the trace phase costs apart from the system calls: the same walk over the shipped
// records as on a clean machine, with doubles that answer "absent" at once, side by side
// with the doubles called alone for the same tests.
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/file_probe.h"
#include "platform/registry.h"
#include "scan/detection_list.h"
#include "scan/scan_counters.h"
#include "scan/trace_checks.h"
#include "scan/trace_database.h"
#include "scan/trace_record.h"

namespace vorunda {
namespace {

// A clean machine: no key opens, no file opens. Only the token folders exist.
class AbsentRegistry final : public Registry {
 public:
  // Returns 0, the handle TokenRegistry also gives for a key it lacks, so every registry trace
  // misses.
  RegistryKey openKey(RegistryHive, const std::u16string& path, RegistryView) override {
    // Touching the path keeps its construction from being optimized out of the measured loop.
    benchmark::DoNotOptimize(path.data());
    return 0;
  }
  // 259 is what TokenRegistry returns past the last value, so any enumeration ends at once.
  long enumValue(RegistryKey, uint32_t, uint32_t, std::u16string&, uint32_t&) override { return 259; }
  // 2 is the code TokenRegistry gives for a value name it does not hold.
  long queryValue(RegistryKey, const std::u16string&, uint32_t, uint32_t&, std::u16string&) override {
    return 2;
  }
  void closeKey(RegistryKey) override {}
};

class AbsentFiles final : public FileProbe {
 public:
  // Every file reports as absent; the path is kept alive the same way as in openKey.
  bool opensForReading(const std::u16string& path) override {
    benchmark::DoNotOptimize(path.data());
    return false;
  }
};

// The token sources of a typical Windows installation, so that file traces resolve as
// they would there.
class TokenRegistry final : public Registry {
 public:
  struct Value {
    std::u16string name, data;
  };
  // Keys match by exact string, including case and the trailing backslash, so only these spellings
  // open and every other key returns 0. ProgramFilesPath holds an unexpanded %ProgramFiles%.
  TokenRegistry() {
    keys_[u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"] = {
        {u"ProgramFilesDir", u"C:\\Program Files"},
        {u"CommonFilesDir", u"C:\\Program Files\\Common Files"},
        {u"ProgramFilesPath", u"%ProgramFiles%"}};
    keys_[u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\"] = {
        {u"SystemRoot", u"C:\\WINDOWS"}, {u"CurrentVersion", u"5.1"}};
    keys_[u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\"] = {
        {u"AppData", u"C:\\Documents and Settings\\user\\Application Data"},
        {u"Local Settings", u"C:\\Documents and Settings\\user\\Local Settings"},
        {u"Local AppData", u"C:\\Documents and Settings\\user\\Local Settings\\Application Data"},
        {u"Desktop", u"C:\\Documents and Settings\\user\\Desktop"},
        {u"Common Desktop", u"C:\\Documents and Settings\\All Users\\Desktop"},
        {u"Startup", u"C:\\Documents and Settings\\user\\Start Menu\\Programs\\Startup"},
        {u"Common AppData", u"C:\\Documents and Settings\\All Users\\Application Data"},
        {u"Personal", u"C:\\Documents and Settings\\user\\My Documents"},
        {u"Recent", u"C:\\Documents and Settings\\user\\Recent"},
        {u"Fonts", u"C:\\WINDOWS\\Fonts"}};
  }
  // A handle is the 1-based position in open_, which leaves 0 for "not found". closeKey removes
  // nothing, so each handle stays valid while the registry lives, and open_ grows with every open.
  RegistryKey openKey(RegistryHive, const std::u16string& path, RegistryView) override {
    auto found = keys_.find(path);
    if (found == keys_.end()) return 0;
    // std::map nodes never move, so pointers to their value lists stay valid as more keys open.
    open_.push_back(&found->second);
    return open_.size();
  }
  long enumValue(RegistryKey key, uint32_t index, uint32_t, std::u16string& name,
                 uint32_t& type) override {
    // Handles are 1-based, hence key - 1; at throws on a handle this registry never issued.
    const auto& values = *open_.at(key - 1);
    if (index >= values.size()) return 259;
    name = values[index].name;
    type = kRegSz;
    return 0;
  }
  long queryValue(RegistryKey key, const std::u16string& name, uint32_t, uint32_t& type,
                  std::u16string& data) override {
    // Linear scan by exact name where the first match wins; every value is reported as kRegSz.
    for (const auto& v : *open_.at(key - 1))
      if (v.name == name) {
        type = kRegSz;
        data = v.data;
        return 0;
      }
    return 2;
  }
  void closeKey(RegistryKey) override {}

 private:
  std::map<std::u16string, std::vector<Value>> keys_;
  std::vector<std::vector<Value>*> open_;
};

class FixedEnvironment final : public Environment {
 public:
  // A fixed short-form temp path that ends in a backslash.
  std::u16string tempPath() override { return u"C:\\DOCUME~1\\user\\LOCALS~1\\Temp\\"; }
  // Every variable name gets the same profile folder.
  std::u16string variable(const std::u16string&) override {
    return u"C:\\Documents and Settings\\user";
  }
};

const TraceDatabase& shippedDatabase() {
  // Built once, on the first call, and shared by both benchmarks. A missing or unreadable file
  // gives empty bytes and so no records.
  static TraceDatabase database = [] {
    std::ifstream in(VORUNDA_TRACE_CONTAINER, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The registry and environment live only while loading; database.tokens() is used later
    // without them.
    TokenRegistry registry;
    FixedEnvironment environment;
    TraceDatabase loaded;
    loaded.load(bytes.data(), bytes.size(), registry, environment);
    return loaded;
  }();
  return database;
}

void BM_TracePhaseWithDoubles(benchmark::State& state) {
  const TraceDatabase& database = shippedDatabase();
  // With no records the timing would measure nothing, so the run is reported as an error.
  if (database.recordCount() == 0) {
    state.SkipWithError("no shipped records");
    return;
  }
  AbsentRegistry registry;
  AbsentFiles files;
  std::ostringstream diagnostics;
  MachineView view;
  // Argument 0 or 1 selects the non-WOW64 or the WOW64 view; both are registered below.
  view.wow64 = state.range(0) != 0;
  for (auto _ : state) {
    // Progress and detections are fresh each pass, so no counter or detection carries over from
    // the previous iteration.
    ScanProgress progress;
    progress.counters.tracesTotal = uint32_t(database.recordCount());
    DetectionList detections(progress);
    TraceCheckSystem system{registry, files, view, diagnostics};
    runTraceChecks(database, system, progress, detections);
    benchmark::DoNotOptimize(progress.counters.tracesScanned.load());
    // Diagnostics are cleared each pass so the stream does not grow across iterations.
    diagnostics.str({});
  }
  // Throughput is counted in records walked.
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(database.recordCount()));
}
BENCHMARK(BM_TracePhaseWithDoubles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The yardstick: the doubles alone, called for exactly the tests the phase makes.
void BM_DoublesAlone(benchmark::State& state) {
  const TraceDatabase& database = shippedDatabase();
  struct Probe {
    bool file;
    RegistryHive hive;
    std::u16string path, value;
  };
  // Probes are gathered before timing, so trace parsing and token resolution stay outside the
  // measured loop.
  std::vector<Probe> probes;
  std::ostringstream quiet;
  for (size_t i = 0; i < database.recordCount(); ++i) {
    const TraceRecord& r = database.record(i);
    int kind = traceKind(r);
    std::u16string path;
    RegistryHive hive;
    // File traces whose path does not resolve and registry traces with an unknown hive or empty
    // key path make no probe. traceHive's messages go to quiet.
    if (kind == kFileTraceKind && traceFilePath(r, database.tokens(), path))
      probes.push_back({true, RegistryHive::CurrentUser, path, {}});
    else if (kind == kRegistryTraceKind && traceHive(r, hive, quiet) && !traceKeyPath(r).empty())
      probes.push_back({false, hive, traceKeyPath(r), traceValueName(r)});
  }
  AbsentRegistry registry;
  AbsentFiles files;
  const bool wow64 = state.range(0) != 0;
  for (auto _ : state) {
    for (const Probe& p : probes) {
      if (p.file) {
        benchmark::DoNotOptimize(files.opensForReading(p.path));
        continue;
      }
      // Each registry probe opens once in the default view, and with argument 1 a second time in
      // the 64-bit view.
      benchmark::DoNotOptimize(registry.openKey(p.hive, p.path, RegistryView::Default));
      if (wow64) benchmark::DoNotOptimize(registry.openKey(p.hive, p.path, RegistryView::Wow64_64));
    }
  }
  // This divides by the record count, not the probe count, so items per second compare directly
  // with BM_TracePhaseWithDoubles.
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(database.recordCount()));
}
BENCHMARK(BM_DoublesAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorunda

// Supplies main, which runs both benchmarks with both arguments.
BENCHMARK_MAIN();
