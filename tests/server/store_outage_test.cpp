// The server while its database does not answer: the PostgreSQL cluster's processes
// stopped (SIGSTOP) with the store's sessions open, or the SQLite file locked by another
// process. Lookups and encyclopedia pages get 503 within the store time-out from the
// stopped PostgreSQL, and go on answering from the locked SQLite file (its readers do not
// wait for a writer); the version query, the redirect service and the pages answer
// meanwhile as fast as ever, and everything answers right again once the database does.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "store_fixture.h"

namespace vorunda::server {
namespace {

using namespace vorunda::server::testing;
using Clock = std::chrono::steady_clock;

constexpr int kStoreTimeoutMs = 1000;

// The processes of the test cluster: its postmaster and the postmaster's children.
std::vector<pid_t> clusterProcesses() {
  const char* urlFile = std::getenv("VORUNDA_TEST_POSTGRES");
  if (urlFile == nullptr) return {};
  std::string cluster;
  std::ifstream(std::filesystem::path(urlFile).parent_path() / "cluster") >> cluster;
  pid_t postmaster = 0;
  std::ifstream(cluster + "/data/postmaster.pid") >> postmaster;
  if (postmaster <= 0) return {};
  std::vector<pid_t> pids{postmaster};
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: the name may hold blanks, so read after the last ')'.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state;
    int ppid = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == postmaster)
      pids.push_back(std::stoi(entry.path().filename().string()));
  }
  return pids;
}

// A database that does not answer while it lives.
class Outage {
 public:
  virtual ~Outage() = default;
  virtual bool started() const = 0;
};

// Every process of the cluster stopped; all continued again at the end, whatever happens.
class StoppedCluster : public Outage {
 public:
  StoppedCluster() : pids_(clusterProcesses()) {
    for (pid_t pid : pids_) ::kill(pid, SIGSTOP);
  }
  ~StoppedCluster() override {
    for (pid_t pid : pids_) ::kill(pid, SIGCONT);
  }
  bool started() const override { return pids_.size() >= 2; }

 private:
  std::vector<pid_t> pids_;
};

// Another process holds the SQLite file's write lock, in the middle of a write, until it is
// told to end.
class LockedFile : public Outage {
 public:
  explicit LockedFile(const std::string& path) {
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(toChild[1]);
      ::close(fromChild[0]);
      sqlite3* db = nullptr;
      char ok = 0;
      if (sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
          sqlite3_exec(db, "BEGIN EXCLUSIVE; UPDATE meta SET value = value WHERE key = 'generation';", nullptr,
                       nullptr, nullptr) == SQLITE_OK)
        ok = 1;
      (void)!::write(fromChild[1], &ok, 1);
      char c;
      (void)!::read(toChild[0], &c, 1);  // until the test closes its end
      ::_exit(0);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    release_ = toChild[1];
    char ok = 0;
    locked_ = ::read(fromChild[0], &ok, 1) == 1 && ok == 1;
    ::close(fromChild[0]);
  }
  ~LockedFile() override {
    if (release_ >= 0) ::close(release_);
    if (child_ > 0) ::waitpid(child_, nullptr, 0);
  }
  bool started() const override { return locked_; }

 private:
  pid_t child_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

struct Exchange {
  Reply reply;
  bool answered = false;
  int64_t ms = 0;
};

Exchange exchange(int port, const std::string& request, int receiveTimeoutSeconds) {
  Exchange e;
  const auto start = Clock::now();
  Client client(port, receiveTimeoutSeconds);
  e.answered = client.send(request) && client.receive(e.reply);
  e.ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  return e;
}

class StoreOutage : public ::testing::TestWithParam<StoreKind> {};

INSTANTIATE_TEST_SUITE_P(BothKinds, StoreOutage, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const auto& info) { return std::string(storeKindName(info.param)); });

TEST_P(StoreOutage, LookupsGet503InBoundedTimeWhileEverythingElseAnswers) {
  FreshStore store(GetParam());
  ASSERT_TRUE(store.get()) << store.error();
  const std::string sig2 = fakeDigest(31, 32);
  std::string error;
  ASSERT_TRUE(store->addSignatures("Trojan.Outage", "", {{"", DigestKind::Sig2, sig2}}, error)) << error;
  ServerOptions options;
  options.storeTimeoutMs = kStoreTimeoutMs;
  options.storeThreads = 2;
  RunningServer server(*store, options);
  ASSERT_GT(server.port(), 0) << server.error();
  const int port = server.port();

  const std::string lookup = lookupRequest(lookupBody(lookupDocument(
      {{fakeDigest(1, 32), sig2, fakeDigest(2, 32), fakeDigest(3, 40), "c:\\windows\\outage.dll"}})));
  const std::string found = "[1]\r\nfound=Trojan.Outage\r\n";
  const std::string version = "GET /nimora/version/ HTTP/1.1\r\nHost: localhost\r\n\r\n";
  const std::string page = "GET /en/malware/?Trojan.Outage HTTP/1.1\r\nHost: localhost\r\n\r\n";
  const struct {
    const char* what;
    std::string request;
    int status;
  } others[] = {
      {"version query", version, 200},
      {"redirect", "GET /redirect/?t=help&l=en-us HTTP/1.1\r\nHost: localhost\r\n\r\n", 302},
      {"default page", "GET /pages/en-us/help HTTP/1.1\r\nHost: localhost\r\n\r\n", 200},
  };
  {
    const Exchange before = exchange(port, lookup, 10);
    ASSERT_TRUE(before.answered);
    ASSERT_EQ(before.reply.body, found);
    ASSERT_EQ(exchange(port, page, 10).reply.status, 200);
  }

  {
    std::unique_ptr<Outage> outage;
    if (GetParam() == StoreKind::Postgres)
      outage = std::make_unique<StoppedCluster>();
    else
      outage = std::make_unique<LockedFile>(store.address());
    ASSERT_TRUE(outage->started());

    // Lookups and pages of the encyclopedia from four clients at once, several rounds.
    std::vector<Exchange> storeAnswers;
    std::mutex storeMutex;
    std::vector<std::thread> clients;
    for (int c = 0; c < 4; ++c)
      clients.emplace_back([&, c] {
        for (int round = 0; round < 3; ++round) {
          Exchange e = exchange(port, c % 2 ? page : lookup, 6);
          std::lock_guard<std::mutex> lock(storeMutex);
          storeAnswers.push_back(std::move(e));
        }
      });
    // Meanwhile, everything that needs no database, one request after another.
    int otherRequests = 0;
    const auto until = Clock::now() + std::chrono::milliseconds(3 * kStoreTimeoutMs);
    while (Clock::now() < until) {
      for (const auto& o : others) {
        const Exchange e = exchange(port, o.request, 2);
        ++otherRequests;
        EXPECT_TRUE(e.answered) << o.what;
        EXPECT_EQ(e.reply.status, o.status) << o.what;
        EXPECT_LT(e.ms, 500) << o.what << " waited on the database";
      }
    }
    for (std::thread& t : clients) t.join();
    EXPECT_GT(otherRequests, 9);
    ASSERT_EQ(storeAnswers.size(), 12u);
    for (const Exchange& e : storeAnswers) {
      EXPECT_TRUE(e.answered);
      EXPECT_LT(e.ms, kStoreTimeoutMs + 1500);
      if (GetParam() == StoreKind::Sqlite) {
        EXPECT_EQ(e.reply.status, 200) << e.reply.body;
      } else {
        EXPECT_EQ(e.reply.status, 503) << e.reply.body;
        EXPECT_NE(e.reply.head.find("\r\nRetry-After: "), std::string::npos) << e.reply.head;
      }
    }
  }

  // The database answers again: so do lookups and pages, within seconds.
  bool recovered = false;
  for (int attempt = 0; attempt < 40 && !recovered; ++attempt) {
    const Exchange e = exchange(port, lookup, 10);
    recovered = e.answered && e.reply.status == 200 && e.reply.body == found;
    if (!recovered) std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  EXPECT_TRUE(recovered);
  EXPECT_EQ(exchange(port, page, 10).reply.status, 200);
}

}  // namespace
}  // namespace vorunda::server
