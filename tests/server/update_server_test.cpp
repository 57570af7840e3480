// The update server over HTTP on a loopback port: the exact bytes the program relies on,
// lookups with matches of every kind, requests in tiny pieces, malformed and oversized
// requests, clients that stop or stall, keep-alive, the redirect service and the
// encyclopedia.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <fstream>

#include "server_test_support.h"
#include "tests/support/sanitizers.h"

namespace vorunda::server {
namespace {

using namespace vorunda::server::testing;

uint64_t lookupsRecorded(SignatureStore& store) {
  StoreStatistics s;
  std::string error;
  EXPECT_TRUE(store.statistics(s, error)) << error;
  return s.lookups;
}

TEST(UpdateServer, VersionReplyIsExactAndArrivesInOneRead) {
  ServerOptions options;
  options.stamp = "260314-091502";
  RunningServer server(options);
  ASSERT_GT(server.port(), 0) << server.error();
  Client client(server.port());
  ASSERT_TRUE(client.send("GET /nimora/version/ HTTP/1.1\r\nHost: localhost\r\n\r\n"));
  // The program reads once, at most 1024 bytes, and needs head and body in that read.
  const std::string reply = client.receiveOnce(1024);
  EXPECT_EQ(reply,
            "HTTP/1.1 200 OK\r\nContent-Length: 13\r\nContent-Type: text/plain\r\n"
            "Keep-Alive: timeout=5, max=999\r\n\r\n260314-091502");
}

struct Fixture {
  std::string sig1 = fakeDigest(11, 32), sig2 = fakeDigest(12, 32), sig3 = fakeDigest(13, 32);
  std::string sig8 = fakeDigest(18, 40), twice = fakeDigest(20, 32);

  void seed(SignatureStore& store) {
    std::string error;
    ASSERT_TRUE(store.addSignatures("Trojan.Win32.First", "", {{"", DigestKind::Sig1, sig1}}, error)) << error;
    ASSERT_TRUE(store.addSignatures("riskware.Second", "", {{"", DigestKind::Sig2, sig2}}, error)) << error;
    ASSERT_TRUE(store.addSignatures("Worm.Win32.Dritt\xC3\xA9", "", {{"", DigestKind::Sig3, sig3}}, error)) << error;
    ASSERT_TRUE(store.addSignatures("heuristic.hiddenmodule", "", {{"", DigestKind::Sig8, sig8}}, error)) << error;
    ASSERT_TRUE(store.addSignatures("Virus.Win32.A", "", {{"", DigestKind::Sig2, twice}}, error)) << error;
    ASSERT_TRUE(store.addSignatures("Virus.Win32.B", "", {{"", DigestKind::Sig2, twice}}, error)) << error;
  }

  // Seven files: matches in sections 2 (sig1), 3 (sig2), 5 (sig3), 6 (sig8) and 7 (two
  // names); sections 1 and 4 are unknown, 4 has no region.
  std::vector<FileDigests> files() const {
    auto unknown = [](int k) {
      return FileDigests{fakeDigest(100 + k, 32), fakeDigest(200 + k, 32), fakeDigest(300 + k, 32),
                         fakeDigest(400 + k, 40), "c:\\windows\\system32\\f" + std::to_string(k) + ".dll"};
    };
    std::vector<FileDigests> f;
    for (int k = 1; k <= 7; ++k) f.push_back(unknown(k));
    f[1].sig1 = sig1;
    f[2].sig2 = sig2;
    f[3].sig1 = f[3].sig3 = "";
    f[4].sig3 = sig3;
    f[5].sig8 = sig8;
    f[6].sig2 = twice;
    return f;
  }

  static constexpr const char* kReply =
      "[2]\r\nfound=Trojan.Win32.First\r\n"
      "[3]\r\nfound=riskware.Second\r\n"
      "[5]\r\nfound=Worm.Win32.Dritt\xE9\r\n"
      "[6]\r\nfound=heuristic.hiddenmodule\r\n"
      "[7]\r\nfound=Virus.Win32.A\r\nfound=Virus.Win32.B\r\n";
};

TEST(UpdateServer, LookupFindsEveryKindAndRecordsTheSummary) {
  RunningServer server;
  ASSERT_GT(server.port(), 0) << server.error();
  Fixture f;
  f.seed(server.store());
  Client client(server.port());
  ASSERT_TRUE(client.send(lookupRequest(lookupBody(lookupDocument(f.files(), {{"Toolbar", "c:\\tb"}})))));
  Reply reply;
  ASSERT_TRUE(client.receive(reply));
  EXPECT_EQ(reply.status, 200);
  EXPECT_NE(reply.head.find("\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n"), std::string::npos)
      << reply.head;
  EXPECT_EQ(reply.body, Fixture::kReply);

  StoreStatistics s;
  std::string error;
  ASSERT_TRUE(server.store().statistics(s, error)) << error;
  EXPECT_EQ(s.lookups, 1u);
  EXPECT_EQ(s.sectionsLookedUp, 7u);
  EXPECT_EQ(s.matches, 6u);
  EXPECT_EQ(s.byOs, (std::vector<std::pair<std::string, uint64_t>>{{"6.1", 1}}));
  EXPECT_EQ(s.byRefer, (std::vector<std::pair<std::string, uint64_t>>{{"vorunda", 1}}));
}

TEST(UpdateServer, LookupWithoutMatchesHasAnEmptyBody) {
  RunningServer server;
  ASSERT_GT(server.port(), 0) << server.error();
  Client client(server.port());
  ASSERT_TRUE(client.send(lookupRequest(lookupBody(lookupDocument({})))));
  Reply reply;
  ASSERT_TRUE(client.receive(reply));
  EXPECT_EQ(reply.status, 200);
  EXPECT_NE(reply.head.find("\r\nContent-Length: 0\r\n"), std::string::npos) << reply.head;
  EXPECT_EQ(reply.body, "");
}

TEST(UpdateServer, RequestsInTinyWritesAndTwoOnOneConnection) {
  RunningServer server;
  ASSERT_GT(server.port(), 0) << server.error();
  Fixture f;
  f.seed(server.store());
  const std::string request = lookupRequest(lookupBody(lookupDocument(f.files())));
  Client client(server.port());
  for (size_t piece : {size_t{1}, size_t{7}, request.size()}) {
    ASSERT_TRUE(client.send(request, piece)) << piece;
    Reply reply;
    ASSERT_TRUE(client.receive(reply)) << piece;
    EXPECT_EQ(reply.body, Fixture::kReply) << piece;
  }
  // Two requests in one write, answered in order on the same connection.
  ASSERT_TRUE(client.send(request + "GET /nimora/version/ HTTP/1.1\r\nHost: localhost\r\n\r\n"));
  Reply first, second;
  ASSERT_TRUE(client.receive(first));
  ASSERT_TRUE(client.receive(second));
  EXPECT_EQ(first.body, Fixture::kReply);
  EXPECT_EQ(second.body, "100319-231644");
  EXPECT_EQ(lookupsRecorded(server.store()), 4u);
}

TEST(UpdateServer, MalformedRequestsGetA4xxAndNothingIsStored) {
  ServerOptions options;
  options.maxBodyBytes = 64 * 1024;
  options.limits.maxSignatureSections = 50;
  RunningServer server(options);
  ASSERT_GT(server.port(), 0) << server.error();
  const FileDigests ok{fakeDigest(1, 32), fakeDigest(2, 32), fakeDigest(3, 32), fakeDigest(4, 40), "c:\\a.dll"};
  std::string upper = lookupDocument({ok});
  const std::string lowerHex = utf16le(ok.sig2);
  upper.replace(upper.find(lowerHex), lowerHex.size(), utf16le("ABCDEF0123456789ABCDEF0123456789"));
  std::string renumbered = lookupDocument({ok});
  renumbered.replace(renumbered.find(utf16le("[1]")), 6, utf16le("[2]"));
  const std::string otherPart = std::string(kPartHead).replace(62, 14, "SomethingElse!");
  const std::string head = "POST /nimora/lookup/ HTTP/1.1\r\nHost: localhost\r\n";
  std::string endlessHead;  // 200 KB of header lines
  while (endlessHead.size() < 200000) endlessHead += "X-Filler: " + std::string(100, 'f') + "\r\n";

  struct Case {
    const char* name;
    std::string request;
    int status;
    const char* reason;
  } cases[] = {
      {"no SignaturesFile part",
       lookupRequest(otherPart + "\xFF\xFE" + lookupDocument({ok}) + kClosingBoundary), 400, "no \"SignaturesFile\""},
      {"odd byte count", lookupRequest(lookupBody(lookupDocument({ok}) + "x")), 400, "odd number of bytes"},
      {"bad section number", lookupRequest(lookupBody(renumbered)), 400, "out of order"},
      {"upper-case digest", lookupRequest(lookupBody(upper)), 400, "sig2 is not 32"},
      {"more sections than allowed", lookupRequest(lookupBody(lookupDocument(std::vector<FileDigests>(51, ok)))), 413,
       "too many sections"},
      {"body over the limit", lookupRequest(std::string(64 * 1024 + 1, 'x')), 413, "lookup body over 65536 bytes"},
      {"not multipart", lookupRequest(lookupBody(lookupDocument({ok})), "text/plain"), 415, "multipart/form-data"},
      {"no Content-Length", head + "Content-Type: multipart/form-data; boundary=1\r\n\r\n", 411,
       "Content-Length required"},
      {"chunked", head + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 411, "not chunked"},
      {"Content-Length not a number", head + "Content-Length: 12x\r\n\r\n", 400, "bad Content-Length"},
      {"truncated multipart", lookupRequest(lookupBody(lookupDocument({ok})).substr(0, 300)), 400,
       "part not closed"},
      {"endless head", head + endlessHead, 431, "request head too large"},
      // Content-Length as an attacker writes it.
      {"Content-Length overflowing", head + "Content-Length: 99999999999999999999999\r\n\r\n", 400,
       "bad Content-Length"},
      {"Content-Length negative", head + "Content-Length: -1\r\n\r\n", 400, "bad Content-Length"},
      {"Content-Length huge", head + "Content-Length: 18446744073709551615\r\n\r\n", 413,
       "lookup body over 65536 bytes"},
      {"two differing Content-Lengths", head + "Content-Length: 5\r\nContent-Length: 7\r\n\r\nhello", 400,
       "bad Content-Length"},
      {"Content-Length and chunked", head + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n", 400,
       "bad request"},
      // Methods and bodies the routes do not take.
      {"lookup by GET", "GET /nimora/lookup/ HTTP/1.1\r\nHost: x\r\n\r\n", 405, "takes POST only"},
      {"version by POST", "POST /nimora/version/ HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 405,
       "takes GET only"},
      {"version by PUT with a body", "PUT /nimora/version/ HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc",
       405, "takes GET only"},
      {"version with a body", "GET /nimora/version/ HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc", 413,
       "takes no request body"},
      {"unknown resource", "GET /nimora/other/ HTTP/1.1\r\nHost: x\r\n\r\n", 404, "not found"},
      {"not HTTP", "HELLO\r\n\r\n", 400, "bad request"},
  };
  for (const Case& c : cases) {
    Client client(server.port());
    ASSERT_TRUE(client.send(c.request)) << c.name;
    Reply reply;
    ASSERT_TRUE(client.receive(reply)) << c.name;
    EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
    EXPECT_NE(reply.body.find(c.reason), std::string::npos) << c.name << ": " << reply.body;
    if (c.status == 405) {
      EXPECT_NE(reply.head.find("\r\nAllow: "), std::string::npos) << c.name;
    }
  }
  EXPECT_EQ(lookupsRecorded(server.store()), 0u);

  // The server still answers normally afterwards.
  Client client(server.port());
  ASSERT_TRUE(client.send(lookupRequest(lookupBody(lookupDocument({ok})))));
  Reply reply;
  ASSERT_TRUE(client.receive(reply));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(lookupsRecorded(server.store()), 1u);
}

TEST(UpdateServer, ClientsThatLeaveOrStallDoNotHoldUpOthers) {
  ServerOptions options;
  options.requestTimeoutMs = 300;
  options.idleTimeoutMs = 300;
  options.threads = 4;
  RunningServer server(options);
  ASSERT_GT(server.port(), 0) << server.error();
  const std::string request = lookupRequest(lookupBody(lookupDocument({})));

  {
    // Half a request, then gone.
    Client leaving(server.port());
    ASSERT_TRUE(leaving.send(request.substr(0, request.size() / 2)));
  }
  // Three clients stall: one in the head, one in the body, one sends nothing.
  Client stalledHead(server.port()), stalledBody(server.port()), silent(server.port());
  ASSERT_TRUE(stalledHead.send("POST /nimora/lookup/ HTTP/1.1\r\nHost: x\r\n"));
  ASSERT_TRUE(stalledBody.send(request.substr(0, request.size() - 5)));
  ASSERT_TRUE(silent.connected());

  // Meanwhile others are served.
  for (int i = 0; i < 3; ++i) {
    Client other(server.port());
    ASSERT_TRUE(other.send(request));
    Reply reply;
    ASSERT_TRUE(other.receive(reply)) << i;
    EXPECT_EQ(reply.status, 200);
  }
  // The stalled ones are cut off (the clients' own receive time-out is 10 s).
  for (Client* stalled : {&stalledHead, &stalledBody}) {
    Reply timedOut;
    ASSERT_TRUE(stalled->receive(timedOut));
    EXPECT_EQ(timedOut.status, 408);
    EXPECT_EQ(timedOut.body, "request timed out\r\n");
    EXPECT_TRUE(stalled->closedByServer());
  }
  EXPECT_TRUE(silent.closedByServer());
  EXPECT_EQ(lookupsRecorded(server.store()), 3u);
}

// Equal duplicates of Content-Length are one length; the body is not read as a request.
TEST(UpdateServer, EqualDuplicateContentLengthsFrameOneBody) {
  RunningServer server;
  ASSERT_GT(server.port(), 0) << server.error();
  const std::string body = lookupBody(lookupDocument({}));
  std::string request = lookupRequest(body);
  const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
  request.insert(request.find(length), length);
  Client client(server.port());
  ASSERT_TRUE(client.send(request + "GET /nimora/version/ HTTP/1.1\r\nHost: x\r\n\r\n"));
  Reply lookup, version;
  ASSERT_TRUE(client.receive(lookup));
  EXPECT_EQ(lookup.status, 200);
  ASSERT_TRUE(client.receive(version));
  EXPECT_EQ(version.body, "100319-231644");
}

// Resident memory of this process in bytes.
size_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// Requests that announce a large body and send little of it hold what they sent, not
// what they announced, even with a very large body limit.
TEST(UpdateServer, MemoryFollowsWhatArrivesNotWhatIsAnnounced) {
  ServerOptions options;
  options.maxBodyBytes = size_t{1} << 30;
  RunningServer server(options);
  ASSERT_GT(server.port(), 0) << server.error();
  const std::string head = "POST /nimora/lookup/ HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; "
                           "boundary=123123123123\r\nContent-Length: " + std::to_string(size_t{1} << 30) + "\r\n\r\n";
  const size_t before = residentBytes();
  std::vector<std::unique_ptr<Client>> held;
  for (int i = 0; i < 16; ++i) {
    held.push_back(std::make_unique<Client>(server.port()));
    ASSERT_TRUE(held.back()->send(head + std::string(1024, 'x')));
  }
  // Every held request has reached the server, and what was sent of the bodies is read
  // and waits for the rest.
  ASSERT_TRUE(waitUntil([&] {
    return server.server().connectionCount() >= 16 && server.server().bodyBytesInFlight() >= 16 * 1024;
  })) << server.server().connectionCount() << " connections, " << server.server().bodyBytesInFlight()
      << " body bytes";
  const size_t grown = residentBytes() - std::min(before, residentBytes());
  // 16 GiB announced; a few buffers of 16 KiB each are what it may cost.
  EXPECT_LT(grown, size_t{16} << 20) << "resident memory grew by " << grown << " bytes";
  held.clear();

  Client honest(server.port());
  ASSERT_TRUE(honest.send(lookupRequest(lookupBody(lookupDocument({})))));
  Reply reply;
  ASSERT_TRUE(honest.receive(reply));
  EXPECT_EQ(reply.status, 200);
}

// Bodies that really arrive, on many connections at once, each just under the body
// limit: what they hold stays within the body budget (bodies past it get 503 with
// Retry-After), so resident memory grows by the budget at most, not by connections times
// the body limit.
TEST(UpdateServer, BodiesInFlightStayWithinTheBodyBudget) {
  if (kUnderAddressSanitizer) GTEST_SKIP() << "resident memory is the sanitizer's here";
  ServerOptions options;
  options.bodyBudgetBytes = size_t{48} << 20;
  options.maxConnectionsPerAddress = 1000;
  RunningServer server(options);
  ASSERT_GT(server.port(), 0) << server.error();
  const std::string body(options.maxBodyBytes - 1, 'x');
  const std::string request = lookupRequest(body);
  const std::string allButLast = request.substr(0, request.size() - 1), last = request.substr(request.size() - 1);
  const size_t before = residentBytes();
  std::atomic<bool> sampling{true};
  std::atomic<size_t> peak{before};
  std::thread sampler([&] {
    while (sampling) {
      peak = std::max(peak.load(), residentBytes());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  constexpr int kConnections = 48;
  std::vector<Reply> replies(kConnections);
  std::vector<std::thread> senders;
  // Senders that have sent all but the last byte, or were turned away on the way (a body
  // waiting for room in the budget is not read, so its sender stays in send until then).
  std::atomic<int> sent{0};
  for (int i = 0; i < kConnections; ++i)
    senders.emplace_back([&, i] {
      Client c(server.port(), 30);
      // All but the last byte; the body held until every sender got that far; then the rest.
      const bool ok = c.send(allButLast);
      ++sent;
      if (!ok) return;
      waitUntil([&] { return sent == kConnections; }, std::chrono::seconds(30));
      if (c.send(last)) c.receive(replies[i]);
    });
  for (std::thread& t : senders) t.join();
  sampling = false;
  sampler.join();

  const size_t grown = peak - before;
  EXPECT_LT(grown, options.bodyBudgetBytes + (size_t{16} << 20)) << "resident memory grew by " << grown << " bytes";
  int read = 0, refused = 0;
  for (const Reply& r : replies) {
    if (r.status == 400) ++read;  // read whole: not a lookup document
    // Refused, with the reply read or cut off by the close while the client still sent.
    if (r.status != 400) ++refused;
    if (r.status != 0 && r.status != 400) {
      EXPECT_EQ(r.status, 503);
      EXPECT_NE(r.head.find("\r\nRetry-After: "), std::string::npos) << r.head;
    }
  }
  std::printf("resident memory grew by %zu MiB at most; %d bodies read whole, %d refused\n", grown >> 20, read,
              refused);
  EXPECT_GE(read, 1);
  EXPECT_GE(refused, 1);
  // The budget is whole again once the bodies are gone.
  Client honest(server.port());
  ASSERT_TRUE(honest.send(request));
  Reply reply;
  ASSERT_TRUE(honest.receive(reply));
  EXPECT_EQ(reply.status, 400);
}

// One address opening far more connections than its limit (and than the server's limit),
// each with a request it never finishes, holds its limit and no more: a client on another
// address still gets its version queries and lookups answered.
TEST(UpdateServer, OneAddressCannotTakeEveryConnection) {
  ServerOptions options;
  options.maxConnections = 64;
  options.maxConnectionsPerAddress = 8;
  RunningServer server(options);
  ASSERT_GT(server.port(), 0) << server.error();
  Fixture f;
  f.seed(server.store());
  std::vector<std::unique_ptr<Client>> greedy;
  for (int i = 0; i < 200; ++i) {
    greedy.push_back(std::make_unique<Client>(server.port(), 1, "127.0.0.1"));
    greedy.back()->send("GET /nimora/version/ HTTP/1.1\r\nHost: x\r\n");
  }
  // The server has dealt with every greedy connection: all but the 8 it may keep are closed.
  auto closed = [&] {
    size_t n = 0;
    for (auto& c : greedy) n += c->closedAlready() ? 1 : 0;
    return n;
  };
  EXPECT_TRUE(waitUntil([&] { return closed() >= greedy.size() - 8; })) << closed() << " closed";
  EXPECT_LE(server.server().connectionCount(), 8u);

  const std::string lookup = lookupRequest(lookupBody(lookupDocument(f.files())));
  for (int round = 0; round < 10; ++round) {
    // The greedy address tries again all the while.
    greedy[static_cast<size_t>(round)] = std::make_unique<Client>(server.port(), 1, "127.0.0.1");
    Client honest(server.port(), 5, "127.0.0.2");
    ASSERT_TRUE(honest.connected());
    ASSERT_TRUE(honest.send("GET /nimora/version/ HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    Reply reply;
    ASSERT_TRUE(honest.receive(reply)) << "round " << round;
    EXPECT_EQ(reply.status, 200);
    ASSERT_TRUE(honest.send(lookup));
    ASSERT_TRUE(honest.receive(reply)) << "round " << round;
    EXPECT_EQ(reply.body, Fixture::kReply);
  }
}

// A server full of connections that wait for their next request makes room: the idle
// ones are closed, so a client on another address that tries again gets in long before
// their idle time-out, while a connection in the middle of a request keeps its place.
TEST(UpdateServer, AFullServerClosesIdleConnectionsFirst) {
  ServerOptions options;
  options.maxConnections = 16;
  options.maxConnectionsPerAddress = 100;
  options.idleTimeoutMs = 60000;
  RunningServer server(options);
  ASSERT_GT(server.port(), 0) << server.error();
  const std::string version = "GET /nimora/version/ HTTP/1.1\r\nHost: localhost\r\n\r\n";
  Client busy(server.port(), 10);
  ASSERT_TRUE(busy.send("GET /nimora/version/ HTTP/1.1\r\n"));  // a request, not yet whole
  std::vector<std::unique_ptr<Client>> idle;
  for (int i = 0; i < 15; ++i) {
    idle.push_back(std::make_unique<Client>(server.port(), 10));
    Reply reply;
    ASSERT_TRUE(idle.back()->send(version) && idle.back()->receive(reply)) << i;
  }
  bool answered = false;
  for (int attempt = 0; attempt < 10 && !answered; ++attempt) {
    Client honest(server.port(), 2, "127.0.0.2");
    Reply reply;
    answered = honest.send(version) && honest.receive(reply) && reply.status == 200;
    if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  EXPECT_TRUE(answered);
  // The request in progress was not closed: it is answered once it is whole.
  ASSERT_TRUE(busy.send("Host: localhost\r\n\r\n"));
  Reply reply;
  ASSERT_TRUE(busy.receive(reply));
  EXPECT_EQ(reply.status, 200);
}

// One address that drips requests on every connection the server has, and opens a new one
// whenever one is closed, does not lock out an honest client on another address: with no
// idle connection to close, a full server closes the requests that have been arriving
// for over a second (long before their request time-out of a minute).
TEST(UpdateServer, AFullServerClosesDrippingRequestsWhenNoneIsIdle) {
  ServerOptions options;
  options.maxConnections = 32;
  options.maxConnectionsPerAddress = 1000;
  options.requestTimeoutMs = 60000;
  options.idleTimeoutMs = 60000;
  RunningServer server(options);
  ASSERT_GT(server.port(), 0) << server.error();
  const std::string drip = "GET /nimora/version/ HTTP/1.1\r\nHost: x\r\nX-Slow: ";
  std::vector<std::unique_ptr<Client>> dripping;
  std::vector<size_t> sent;
  for (int i = 0; i < 32; ++i) {
    dripping.push_back(std::make_unique<Client>(server.port(), 1, "127.0.0.1"));
    sent.push_back(0);
  }
  std::atomic<bool> done{false};
  std::atomic<int> cutOff{0};
  std::thread dripper([&] {
    while (!done) {
      for (size_t i = 0; i < dripping.size(); ++i) {
        // A byte of the head now and then; a connection the server answers or closes is
        // opened again at once.
        bool ended = false;
        const std::string got = dripping[i]->receiveNow(ended);
        if (got.empty() && !ended && dripping[i]->send(std::string(1, drip[std::min(sent[i], drip.size() - 1)]))) {
          ++sent[i];
          continue;
        }
        if (got.rfind("HTTP/1.1 408 ", 0) == 0) ++cutOff;
        dripping[i] = std::make_unique<Client>(server.port(), 1, "127.0.0.1");
        sent[i] = 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  for (int i = 0; i < 200 && server.server().connectionCount() < 32; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(server.server().connectionCount(), 32u);

  const std::string version = "GET /nimora/version/ HTTP/1.1\r\nHost: localhost\r\n\r\n";
  int answered = 0;
  for (int attempt = 0; attempt < 60 && answered < 3; ++attempt) {
    Client honest(server.port(), 2, "127.0.0.2");
    Reply reply;
    if (honest.send(version) && honest.receive(reply) && reply.status == 200 && reply.body == "100319-231644")
      ++answered;
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  done = true;
  dripper.join();
  EXPECT_EQ(answered, 3);
  EXPECT_GT(cutOff.load(), 0);  // dripping requests were cut off with 408, and opened again
}

// Many connections that drip a header byte now and then, and many that sit idle, hold no
// thread: with four threads an honest client's version query and lookup are answered
// while 256 connections drip and 64 are idle (the clients give up after 2 s).
TEST(UpdateServer, DrippingAndIdleConnectionsDoNotHoldUpAnHonestClient) {
  ServerOptions options;
  options.threads = 4;
  options.maxConnectionsPerAddress = 1000;  // all 320 come from one address here
  RunningServer server(options);
  ASSERT_GT(server.port(), 0) << server.error();
  Fixture f;
  f.seed(server.store());
  const std::string request = lookupRequest(lookupBody(lookupDocument(f.files())));
  const std::string drip = "POST /nimora/lookup/ HTTP/1.1\r\nHost: x\r\nX-Slow: ";
  std::vector<std::unique_ptr<Client>> dripping, idle;
  for (int i = 0; i < 256; ++i) dripping.push_back(std::make_unique<Client>(server.port()));
  for (int i = 0; i < 64; ++i) idle.push_back(std::make_unique<Client>(server.port()));
  std::atomic<bool> done{false};
  std::atomic<size_t> drips{0};  // rounds in which every dripping connection sent a byte
  std::thread dripper([&] {
    for (size_t round = 0; !done; ++round) {
      for (auto& c : dripping) c->send(std::string(1, drip[std::min(round, drip.size() - 1)]));
      ++drips;
      // The pace of a slow client: this pause is the behaviour under test, not a wait.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  });
  for (int i = 0; i < 200 && server.server().connectionCount() < 320; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(server.server().connectionCount(), 320u);

  for (int round = 0; round < 5; ++round) {
    Client honest(server.port(), 2);
    ASSERT_TRUE(honest.send("GET /nimora/version/ HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    const std::string version = honest.receiveOnce(1024);
    EXPECT_EQ(version.substr(version.size() - 13), "100319-231644") << round;
    ASSERT_TRUE(honest.send(request));
    Reply reply;
    ASSERT_TRUE(honest.receive(reply)) << round;
    EXPECT_EQ(reply.body, Fixture::kReply) << round;
    // The next round comes after the dripping connections sent another byte each.
    const size_t seen = drips;
    EXPECT_TRUE(waitUntil([&] { return drips > seen; })) << round;
  }
  done = true;
  dripper.join();
}

TEST(UpdateServer, RedirectsEveryLinkKindToItsPage) {
  ServerOptions options;
  std::string error;
  ASSERT_TRUE(options.redirects.configure("order_infected:de-de=https://shop.example/de/bereinigen", error));
  ASSERT_TRUE(options.redirects.configure("home=https://vorunda.example/", error));
  RunningServer server(options);
  ASSERT_GT(server.port(), 0) << server.error();
  Client client(server.port());

  for (const char* kind : kRedirectKinds) {
    for (const char* lang : {"en-us", "de-de", "fr-fr", "es-es"}) {
      // The order kinds put t after l, the others before it.
      const std::string k = kind;
      const bool order = k.compare(0, 5, "order") == 0;
      const std::string query = order ? "p=rz3mesa&v=1.0&l=" + std::string(lang) + "&t=" + k + "&refer=vorunda"
                                       : "p=rz3mesa&v=1.0&t=" + k + "&l=" + std::string(lang) + "&refer=vorunda";
      ASSERT_TRUE(client.send("GET /redirect/?" + query + " HTTP/1.1\r\nHost: localhost\r\n\r\n"));
      Reply reply;
      ASSERT_TRUE(client.receive(reply)) << query;
      EXPECT_EQ(reply.status, 302) << query;
      std::string expected = "/pages/" + pageLanguage(lang) + "/" + k;
      if (k == "home") expected = "https://vorunda.example/";
      if (k == "order_infected" && std::string(lang) == "de-de") expected = "https://shop.example/de/bereinigen";
      EXPECT_NE(reply.head.find("\r\nLocation: " + expected + "\r\n"), std::string::npos) << query << reply.head;

      if (expected[0] == '/') {
        ASSERT_TRUE(client.send("GET " + expected + " HTTP/1.1\r\nHost: localhost\r\n\r\n"));
        Reply page;
        ASSERT_TRUE(client.receive(page));
        EXPECT_EQ(page.status, 200) << expected;
        EXPECT_NE(page.body.find("<h1>"), std::string::npos) << expected;
      }
    }
  }
  struct Bad {
    const char* target;
    int status;
  } bad[] = {{"/redirect/?p=rz3mesa&v=1.0&l=en-us", 400},
             {"/redirect/?p=rz3mesa&v=1.0&t=uninstall&l=en-us", 404},
             {"/pages/en-us/uninstall", 404},
             {"/pages/es-es/help", 404}};
  for (const Bad& b : bad) {
    ASSERT_TRUE(client.send("GET " + std::string(b.target) + " HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    Reply reply;
    ASSERT_TRUE(client.receive(reply));
    EXPECT_EQ(reply.status, b.status) << b.target;
  }
}

// The program opens CONFIG's form, "/redirect?", and the -u= form built from it; the
// server answers both that and "/redirect/?" alike.
TEST(UpdateServer, RedirectAnswersWithAndWithoutTheTrailingSlash) {
  RunningServer server;
  ASSERT_GT(server.port(), 0) << server.error();
  Client client(server.port());
  struct Case {
    const char* target;
    int status;
    const char* location;
  } cases[] = {
      {"/redirect?p=rz3mesa&v=1.0&t=help&l=de-de&refer=vorunda", 302, "/pages/de-de/help"},
      {"/redirect/?p=rz3mesa&v=1.0&t=help&l=de-de&refer=vorunda", 302, "/pages/de-de/help"},
      {"/redirect?p=rz3mesa&v=1.0&l=fr-fr&t=order_clean", 302, "/pages/fr-fr/order_clean"},
      {"/redirect?p=rz3mesa&v=1.0&l=en-us", 400, nullptr},
      {"/redirectx?p=rz3mesa&v=1.0&t=help&l=en-us", 404, nullptr},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(client.send("GET " + std::string(c.target) + " HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    Reply reply;
    ASSERT_TRUE(client.receive(reply)) << c.target;
    EXPECT_EQ(reply.status, c.status) << c.target;
    if (c.location) {
      EXPECT_NE(reply.head.find("\r\nLocation: " + std::string(c.location) + "\r\n"), std::string::npos)
          << c.target << reply.head;
    }
  }
}

TEST(UpdateServer, EncyclopediaPagesDecodeTheNameAndEscapeIt) {
  RunningServer server;
  ASSERT_GT(server.port(), 0) << server.error();
  std::string error;
  ASSERT_TRUE(server.store().addSignatures("Trojan.Win32.<b>Bold</b> D\xC3\xA9mo", "Makes <i>noise</i>",
                                           {{"", DigestKind::Sig8, fakeDigest(5, 40)}}, error))
      << error;
  Client client(server.port());
  struct Case {
    const char* target;
    int status;
    const char* contains;
  } cases[] = {
      {"/en/malware/?Trojan.Win32.%3Cb%3EBold%3C/b%3E%20D%C3%A9mo", 200,
       "<h1 id=\"name\">Trojan.Win32.&lt;b&gt;Bold&lt;/b&gt; D\xC3\xA9mo</h1>"},
      {"/de/malware/?Trojan.Win32.%3Cb%3EBold%3C/b%3E%20D%C3%A9mo", 200, "SHA-1 der ganzen Datei"},
      {"/en/malware/?Trojan.Win32.%3Cb%3EBold%3C/b%3E%20D%C3%A9mo", 200, "Makes &lt;i&gt;noise&lt;/i&gt;"},
      {"/fr/malware/?Trojan.Win32.Demoloader", 200, "risque élevé"},
      {"/en/malware/?Adware.Win32.%3Cscript%3E", 404, "<span id=\"name\">Adware.Win32.&lt;script&gt;</span>"},
      {"/en/malware/", 404, "Not in the encyclopedia"},
      {"/es/malware/?Trojan.Win32.Demoloader", 404, "not found"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(client.send("GET " + std::string(c.target) + " HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    Reply reply;
    ASSERT_TRUE(client.receive(reply)) << c.target;
    EXPECT_EQ(reply.status, c.status) << c.target;
    EXPECT_NE(reply.body.find(c.contains), std::string::npos) << c.target << "\n" << reply.body;
    EXPECT_EQ(reply.body.find("<b>"), std::string::npos) << c.target;
  }
}

}  // namespace
}  // namespace vorunda::server
