// Load on loopback, in one run:
// - lookups per second of a 300-section document with 1 % matches over two keep-alive
//   client connections: the server answering the same POST empty without parsing it (the
//   transport floor), the full lookup with SQLite, and the full lookup with PostgreSQL;
// - scale-out: the same lookups against one and against two server processes sharing one
//   PostgreSQL database and one port (SO_REUSEPORT), with 8 and 32 client connections.
// The PostgreSQL cases need the address file of a cluster in VORUNDA_TEST_POSTGRES
// (scripts/bench-server.sh starts one); without it they report an error and the others run.
#include <benchmark/benchmark.h>

#include <map>
#include <mutex>
#include <optional>

#include "server_process.h"
#include "store_fixture.h"

namespace vorunda::server {
namespace {

using namespace vorunda::server::testing;

constexpr int kSections = 300;
constexpr int kMatches = 3;  // 1 %

ServerOptions options(bool transportOnly) {
  ServerOptions o;
  o.transportOnly = transportOnly;
  o.maxRequestsPerConnection = size_t{1} << 40;  // the clients keep one connection each
  return o;
}

struct Document {
  std::string request, expectedReply;
  std::vector<FileDigests> files;
  Document() {
    for (int k = 0; k < kSections; ++k)
      files.push_back({fakeDigest(4 * k, 32), fakeDigest(4 * k + 1, 32), fakeDigest(4 * k + 2, 32),
                       fakeDigest(4 * k + 3, 40), "c:\\windows\\system32\\module" + std::to_string(k) + ".dll"});
    for (int m = 0; m < kMatches; ++m) {
      const int k = 50 + 100 * m;
      expectedReply += "[" + std::to_string(k + 1) + "]\r\nfound=Trojan.Win32.Load" + std::to_string(m) + "\r\n";
    }
    request = lookupRequest(lookupBody(lookupDocument(files, {{"Toolbar", "c:\\toolbar"}})));
  }
  void seed(SignatureStore& store) const {
    std::string error;
    for (int m = 0; m < kMatches; ++m)
      store.addSignatures("Trojan.Win32.Load" + std::to_string(m), "",
                          {{"", DigestKind::Sig2, files[50 + 100 * m].sig2}}, error);
  }
};

const Document& document() {
  static Document d;
  return d;
}

// A server in this process on a store of its own.
struct InProcess {
  std::optional<FreshStore> store;
  std::optional<RunningServer> server;
  InProcess(std::optional<StoreKind> kind, bool transportOnly) {
    if (!kind) {
      server.emplace(options(transportOnly));
    } else {
      store.emplace(*kind);
      if (!store->get()) return;
      server.emplace(**store, options(transportOnly));
    }
    document().seed(server->store());
  }
  int port() const { return server ? server->port() : -1; }
};

std::mutex setupMutex;  // the benchmark's threads set up a target once

std::map<std::string, std::unique_ptr<InProcess>> targets;

InProcess& target(const std::string& name) {
  std::lock_guard<std::mutex> lock(setupMutex);
  auto& t = targets[name];
  if (!t) {
    if (name == "floor") t = std::make_unique<InProcess>(std::nullopt, true);
    if (name == "sqlite") t = std::make_unique<InProcess>(StoreKind::Sqlite, false);
    if (name == "postgres") t = std::make_unique<InProcess>(StoreKind::Postgres, false);
  }
  return *t;
}

// One or two server processes on one PostgreSQL database and one port.
struct Processes {
  FreshStore store{StoreKind::Postgres};
  std::vector<std::unique_ptr<ServerProcess>> servers;
  explicit Processes(int count) {
    if (!store.get()) return;
    document().seed(*store);
    for (int i = 0; i < count; ++i)
      servers.push_back(std::make_unique<ServerProcess>(VORUNDA_SERVER_BINARY, store.address(),
                                                        i == 0 ? 0 : servers[0]->port(), "260101-000000"));
  }
  int port() const { return servers.empty() ? -1 : servers[0]->port(); }
};

std::unique_ptr<Processes> current;  // one deployment at a time
int currentCount = 0;

Processes& processes(int count) {
  std::lock_guard<std::mutex> lock(setupMutex);
  if (!current || currentCount != count) {
    current.reset();
    current = std::make_unique<Processes>(count);
    currentCount = count;
  }
  return *current;
}

void exchange(benchmark::State& state, int port, bool emptyReply) {
  if (port <= 0) {
    state.SkipWithError("server not running (for PostgreSQL: is VORUNDA_TEST_POSTGRES set?)");
    return;
  }
  const Document& d = document();
  Client client(port);  // one keep-alive connection per benchmark thread
  Reply reply;
  for (auto _ : state) {
    if (!client.send(d.request) || !client.receive(reply)) {
      state.SkipWithError("exchange failed");
      break;
    }
    if (reply.body != (emptyReply ? std::string() : d.expectedReply)) {
      state.SkipWithError("unexpected reply");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void lookups(benchmark::State& state, const char* name) {
  exchange(state, target(name).port(), std::string(name) == "floor");
}

// range(0): server processes. Connections are spread by the kernel over the processes.
void scaleOut(benchmark::State& state) { exchange(state, processes(static_cast<int>(state.range(0))).port(), false); }

BENCHMARK_CAPTURE(lookups, transport_floor, "floor")->Threads(2)->UseRealTime()->MinTime(0.5)->Repetitions(5);
BENCHMARK_CAPTURE(lookups, full_lookup_sqlite, "sqlite")->Threads(2)->UseRealTime()->MinTime(0.5)->Repetitions(5);
BENCHMARK_CAPTURE(lookups, full_lookup_postgres, "postgres")->Threads(2)->UseRealTime()->MinTime(0.5)->Repetitions(5);
BENCHMARK(scaleOut)->ArgName("processes")->Arg(1)->Arg(2)->Threads(8)->Threads(32)->UseRealTime()->MinTime(0.5)
    ->Repetitions(3);

}  // namespace

// Servers, processes and databases go in a set order once the benchmarks are done, not
// in whatever order the program's exit would take them.
void releaseDeployments() {
  current.reset();
  targets.clear();
}

}  // namespace vorunda::server

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  vorunda::server::releaseDeployments();
  benchmark::Shutdown();
  return 0;
}
