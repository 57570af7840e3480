// Lookups per second over HTTP while the store refuses the statistics, side by side in one
// run: with the statistics queue empty at the start, and with the queue already at its
// bound, where every further lookup drops the oldest summary. Both counts should stay
// within a factor of two of each other.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <optional>

#include "server_test_support.h"

namespace vorunda::server {
namespace {

using namespace vorunda::server::testing;

constexpr int kSections = 30;

struct Deployment {
  TempDir dir;
  std::unique_ptr<SqliteStore> store;
  std::optional<RunningServer> server;
  std::string request, expectedReply, error;

  explicit Deployment(bool fillQueue) {
    store = SqliteStore::open(dir.file("s.db"), error);
    if (!store) return;
    std::vector<FileDigests> files;
    for (int k = 0; k < kSections; ++k)
      files.push_back({fakeDigest(4 * k, 32), fakeDigest(4 * k + 1, 32), fakeDigest(4 * k + 2, 32),
                       fakeDigest(4 * k + 3, 40), "c:\\windows\\module" + std::to_string(k) + ".dll"});
    if (!store->addSignatures("Trojan.Win32.Queue", "", {{"", DigestKind::Sig2, files[7].sig2}}, error)) return;
    expectedReply = "[8]\r\nfound=Trojan.Win32.Queue\r\n";
    // Texts of the longest length the document allows, as a queue of the most memory has.
    request = lookupRequest(lookupBody(lookupDocument(files, {}, std::string(259, 'r'))));
    // The store refuses every statistics batch from now on.
    sqlite3* db = nullptr;
    sqlite3_open(dir.file("s.db").c_str(), &db);
    sqlite3_busy_timeout(db, 5000);
    if (sqlite3_exec(db, "CREATE TRIGGER refused BEFORE INSERT ON lookups BEGIN SELECT RAISE(ABORT, 'refused'); END",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
      error = sqlite3_errmsg(db);
    sqlite3_close(db);
    if (!error.empty()) return;
    if (fillQueue) {
      LookupSummary summary{12, "6.1", "en-us", std::string(259, 'r'), kSections, 0, 0};
      size_t before = 0;
      // Until the queue stops growing: at its bound.
      for (int round = 0; round < 100; ++round) {
        for (int i = 0; i < 100000; ++i) store->recordLookup(summary, 1, error);
        if (store->pendingStatistics() == before) break;
        before = store->pendingStatistics();
      }
    }
    ServerOptions options;
    options.maxRequestsPerConnection = size_t{1} << 40;  // one keep-alive connection throughout
    server.emplace(*store, options);
  }
};

void lookupsWhileStatisticsAreRefused(benchmark::State& state, bool fillQueue) {
  Deployment d(fillQueue);
  if (!d.server || d.server->port() <= 0) {
    state.SkipWithError(("no server: " + d.error).c_str());
    return;
  }
  const size_t queuedAtStart = d.store->pendingStatistics();
  Client client(d.server->port());
  Reply reply;
  for (auto _ : state) {
    if (!client.send(d.request) || !client.receive(reply) || reply.body != d.expectedReply) {
      state.SkipWithError(("lookup failed: " + std::to_string(reply.status) + " " + reply.body).c_str());
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["queued_at_start"] = static_cast<double>(queuedAtStart);
  state.counters["queued_at_end"] = static_cast<double>(d.store->pendingStatistics());
}

BENCHMARK_CAPTURE(lookupsWhileStatisticsAreRefused, queue_empty, false)->UseRealTime()->MinTime(1)->Repetitions(3);
BENCHMARK_CAPTURE(lookupsWhileStatisticsAreRefused, queue_at_bound, true)->UseRealTime()->MinTime(1)->Repetitions(3);

}  // namespace
}  // namespace vorunda::server

BENCHMARK_MAIN();
