// Load on loopback: lookups per second of a 300-section document with 1 % matches, two
// keep-alive client connections, against the same server answering the same POST with
// an empty reply without parsing it (the transport floor), in one run.
#include <benchmark/benchmark.h>

#include <map>

#include "server_test_support.h"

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

struct Setup {
  RunningServer full{options(false)};
  RunningServer floor{options(true)};
  std::string request;
  std::string expectedReply;

  Setup() {
    std::vector<FileDigests> files;
    for (int k = 0; k < kSections; ++k)
      files.push_back({fakeDigest(4 * k, 32), fakeDigest(4 * k + 1, 32), fakeDigest(4 * k + 2, 32),
                       fakeDigest(4 * k + 3, 40), "c:\\windows\\system32\\module" + std::to_string(k) + ".dll"});
    std::string error;
    for (int m = 0; m < kMatches; ++m) {
      const int k = 50 + 100 * m;
      full.store().addSignatures("Trojan.Win32.Load" + std::to_string(m), "",
                                 {{"", DigestKind::Sig2, files[k].sig2}}, error);
      expectedReply += "[" + std::to_string(k + 1) + "]\r\nfound=Trojan.Win32.Load" + std::to_string(m) + "\r\n";
    }
    request = lookupRequest(lookupBody(lookupDocument(files, {{"Toolbar", "c:\\toolbar"}})));
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void lookups(benchmark::State& state, bool floor) {
  Setup& s = setup();
  const int port = floor ? s.floor.port() : s.full.port();
  Client client(port);  // one keep-alive connection per benchmark thread
  Reply reply;
  for (auto _ : state) {
    if (!client.send(s.request) || !client.receive(reply)) {
      state.SkipWithError("exchange failed");
      break;
    }
    if (reply.body != (floor ? std::string() : s.expectedReply)) {
      state.SkipWithError("unexpected reply");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.request.size()));
}

BENCHMARK_CAPTURE(lookups, transport_floor, true)->Threads(2)->UseRealTime()->MinTime(0.5)->Repetitions(5);
BENCHMARK_CAPTURE(lookups, full_lookup, false)->Threads(2)->UseRealTime()->MinTime(0.5)->Repetitions(5);

}  // namespace
}  // namespace vorunda::server

BENCHMARK_MAIN();
