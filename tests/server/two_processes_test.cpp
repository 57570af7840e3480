// Two vorunda-server processes on one PostgreSQL database and one port (SO_REUSEPORT),
// while imports run from the command line: every lookup gets the same verdicts from
// either process, imports done twice at once leave one entry each, and the statistics
// count every lookup once both processes have stopped.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <set>

#include "server_process.h"
#include "store_fixture.h"

namespace vorunda::server {
namespace {

using namespace vorunda::server::testing;

int runCommand(const std::string& arguments) {
  const int status = std::system((std::string(VORUNDA_SERVER_BINARY) + " " + arguments + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TwoServerProcesses, ShareOneDatabaseAndOnePort) {
  FreshStore store(StoreKind::Postgres);
  ASSERT_TRUE(store.get()) << store.error();
  // Known from the start: section 2 by sig2, section 3 by sig8.
  std::vector<FileDigests> files;
  for (int k = 0; k < 4; ++k)
    files.push_back({fakeDigest(10 * k + 1, 32), fakeDigest(10 * k + 2, 32), fakeDigest(10 * k + 3, 32),
                     fakeDigest(10 * k + 8, 40), "c:\\f" + std::to_string(k) + ".dll"});
  std::string error;
  ASSERT_TRUE(store->addSignatures("Trojan.Win32.Known", "", {{"", DigestKind::Sig2, files[1].sig2}}, error)) << error;
  ASSERT_TRUE(store->addSignatures("heuristic.hiddenmodule", "", {{"", DigestKind::Sig8, files[2].sig8}}, error))
      << error;
  const std::string expected = "[2]\r\nfound=Trojan.Win32.Known\r\n[3]\r\nfound=heuristic.hiddenmodule\r\n";
  const std::string request = lookupRequest(lookupBody(lookupDocument(files)));

  ServerProcess first(VORUNDA_SERVER_BINARY, store.address(), 0, "260101-000001");
  ASSERT_GT(first.port(), 0);
  ServerProcess second(VORUNDA_SERVER_BINARY, store.address(), first.port(), "260101-000002");
  ASSERT_EQ(second.port(), first.port());

  // Imports from the command line, each name twice at the same time.
  constexpr int kImports = 8;
  for (int n = 0; n < kImports; ++n) {
    std::ofstream(store.dir().file("import" + std::to_string(n) + ".tsv"))
        << fakeDigest(500 + n, 32) << "\t" << fakeDigest(600 + n, 32) << "\t" << fakeDigest(700 + n, 32) << "\t"
        << fakeDigest(800 + n, 40) << "\tc:\\sample.exe\n";
  }
  std::atomic<int> importFailures{0};
  auto importer = [&] {
    for (int n = 0; n < kImports; ++n)
      if (runCommand("import --db '" + store.address() + "' --name Worm.Imported" + std::to_string(n) + " " +
                     store.dir().file("import" + std::to_string(n) + ".tsv")) != 0)
        ++importFailures;
  };

  // Lookups on new connections, so the kernel spreads them over both processes.
  constexpr int kClients = 4, kLookups = 40;
  std::atomic<int> wrong{0}, failed{0};
  std::mutex stampsMutex;
  std::set<std::string> stamps;
  auto client = [&] {
    for (int i = 0; i < kLookups; ++i) {
      Client c(first.port());
      Reply version, lookup;
      if (!c.send("GET /nimora/version/ HTTP/1.1\r\nHost: x\r\n\r\n") || !c.receive(version) || !c.send(request) ||
          !c.receive(lookup)) {
        ++failed;
        continue;
      }
      if (lookup.status != 200 || lookup.body != expected) ++wrong;
      std::lock_guard<std::mutex> lock(stampsMutex);
      stamps.insert(version.body);
    }
  };
  std::vector<std::thread> threads;
  threads.emplace_back(importer);
  threads.emplace_back(importer);
  for (int i = 0; i < kClients; ++i) threads.emplace_back(client);
  for (std::thread& t : threads) t.join();

  EXPECT_EQ(importFailures, 0);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(stamps, (std::set<std::string>{"260101-000001", "260101-000002"})) << "both processes answered";
  EXPECT_EQ(first.stop(), 0);
  EXPECT_EQ(second.stop(), 0);

  StoreStatistics s;
  ASSERT_TRUE(store->statistics(s, error)) << error;
  EXPECT_EQ(s.lookups, static_cast<uint64_t>(kClients * kLookups));
  EXPECT_EQ(s.matches, 2u * kClients * kLookups);
  EXPECT_EQ(s.malwareCount, 5u + 1u + kImports);  // the demonstration set, Known, the imports
  std::vector<SignatureRow> imported;
  ASSERT_TRUE(store->listSignatures("", [&](const SignatureRow& r) {
    if (r.name.rfind("Worm.Imported", 0) == 0) imported.push_back(r);
  }, error));
  EXPECT_EQ(imported.size(), 4u * kImports);
}

}  // namespace
}  // namespace vorunda::server
