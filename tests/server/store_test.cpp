// The signature store, SQLite and PostgreSQL through the same table of operations:
// creation and seeding, lookups over the four digest kinds, all-or-nothing additions,
// removal, statistics, additions and statistics from two processes at once, statistics
// kept through a store that refuses writes for a while. Then what only one kind has:
// SQLite's index use and its recovery when the file is truncated or replaced.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <fstream>

#include "store_fixture.h"

namespace vorunda::server {
namespace {

using testing::fakeDigest;
using testing::FreshStore;
using testing::StoreKind;
using testing::TempDir;

std::vector<SignatureRow> rowsOf(SignatureStore& store, const std::string& name = "") {
  std::vector<SignatureRow> rows;
  std::string error;
  EXPECT_TRUE(store.listSignatures(name, [&](const SignatureRow& r) { rows.push_back(r); }, error)) << error;
  return rows;
}

// Waits until the store's statistics writer has had `batches` batches refused in all;
// false when it has not within 10 s.
bool refusedAtLeast(const SignatureStore& store, uint64_t batches) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (store.refusedStatisticsBatches() < batches) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class Store : public ::testing::TestWithParam<StoreKind> {};

INSTANTIATE_TEST_SUITE_P(BothKinds, Store, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const auto& info) { return std::string(testing::storeKindName(info.param)); });

TEST_P(Store, CreatesAndSeedsOnceThenKeepsChanges) {
  FreshStore store(GetParam());
  ASSERT_TRUE(store.get()) << store.error();
  std::string error;
  const size_t seeded = rowsOf(*store).size();
  EXPECT_EQ(seeded, 7u);
  MalwareInfo info;
  ASSERT_TRUE(store->findMalware("Trojan.Win32.Demoloader", info, error)) << error;
  EXPECT_EQ(info.risk, 3);
  EXPECT_EQ(info.signatures.size(), 2u);
  uint64_t removed = 0;
  ASSERT_TRUE(store->removeSignatures("Trojan.Win32.Demoloader", DigestKind::Sig2, "", removed, error)) << error;
  EXPECT_EQ(removed, 2u);
  store.close();

  // Opening again neither seeds again nor loses the removal.
  auto again = openSignatureStore(store.address(), error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(rowsOf(*again).size(), seeded - 2);
  EXPECT_FALSE(again->findMalware("Trojan.Win32.Demoloader", info, error));
  EXPECT_EQ(error, "");
}

TEST_P(Store, LooksUpEachKindAndGathersNamesPerSection) {
  FreshStore store(GetParam());
  ASSERT_TRUE(store.get()) << store.error();
  std::string error;
  const std::string a1 = fakeDigest(1, 32), b3 = fakeDigest(3, 32), c2 = fakeDigest(2, 32), d8 = fakeDigest(8, 40);
  const std::string a8 = fakeDigest(11, 40);
  ASSERT_TRUE(store->addSignatures("Alpha", "", {{"Alpha", DigestKind::Sig1, a1}, {"Alpha", DigestKind::Sig8, a8}},
                                   error))
      << error;
  ASSERT_TRUE(store->addSignatures("Beta", "", {{"Beta", DigestKind::Sig3, b3}}, error)) << error;
  ASSERT_TRUE(store->addSignatures("Gamma", "", {{"Gamma", DigestKind::Sig2, c2}}, error)) << error;
  ASSERT_TRUE(store->addSignatures("Delta", "", {{"Delta", DigestKind::Sig8, d8}}, error)) << error;
  // The same digest under a second name, and a digest known only as another kind.
  ASSERT_TRUE(store->addSignatures("Epsilon", "", {{"Epsilon", DigestKind::Sig2, c2}}, error)) << error;

  const std::string none = fakeDigest(99, 32), noneSha = fakeDigest(98, 40);
  const std::string rows[][4] = {
      {a1, none, none, noneSha},  // sig1
      {"", none, "", noneSha},    // no region, nothing known
      {none, none, b3, noneSha},  // sig3
      {none, c2, none, d8},       // sig2 under two names, and sig8
      {none, none, none, d8},     // sig8
      {none, a1, none, noneSha},  // a1 is known as sig1 only
      {a1, none, none, a8},       // Alpha by two kinds: named once
  };
  std::vector<SignatureSection> sections(std::size(rows));
  for (uint32_t n = 0; n < sections.size(); ++n)
    ASSERT_TRUE(makeSignatureSection(n + 1, rows[n][0], rows[n][1], rows[n][2], rows[n][3], sections[n])) << n;
  std::vector<SectionMatch> matches;
  ASSERT_TRUE(store->lookup(sections, matches, error)) << error;
  ASSERT_EQ(matches.size(), 5u);
  EXPECT_EQ(matches[0].number, 1u);
  EXPECT_EQ(matches[0].names, std::vector<std::string>{"Alpha"});
  EXPECT_EQ(matches[1].number, 3u);
  EXPECT_EQ(matches[1].names, std::vector<std::string>{"Beta"});
  EXPECT_EQ(matches[2].number, 4u);
  EXPECT_EQ(matches[2].names, (std::vector<std::string>{"Delta", "Epsilon", "Gamma"}));
  EXPECT_EQ(matches[3].number, 5u);
  EXPECT_EQ(matches[3].names, std::vector<std::string>{"Delta"});
  EXPECT_EQ(matches[4].number, 7u);
  EXPECT_EQ(matches[4].names, std::vector<std::string>{"Alpha"});
}

TEST_P(Store, LookupsSeeSignaturesThatAnotherProcessAdds) {
  FreshStore serving(GetParam());
  ASSERT_TRUE(serving.get()) << serving.error();
  std::string error;
  auto other = openSignatureStore(serving.address(), error);  // as the add command would
  ASSERT_TRUE(other) << error;
  SignatureSection section;
  const std::string sig2 = fakeDigest(1, 32);
  ASSERT_TRUE(makeSignatureSection(1, "", sig2, "", fakeDigest(2, 40), section));
  std::vector<SectionMatch> matches;
  ASSERT_TRUE(serving->lookup({section}, matches, error)) << error;
  EXPECT_TRUE(matches.empty());

  ASSERT_TRUE(other->addSignatures("Late.Arrival", "", {{"", DigestKind::Sig2, sig2}}, error)) << error;
  // The serving store looks at the store's generation once a second; give it five.
  for (int attempt = 0; attempt < 50 && matches.empty(); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(serving->lookup({section}, matches, error)) << error;
  }
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].names, std::vector<std::string>{"Late.Arrival"});
}

TEST_P(Store, AddsAllOrNothingAndRemovesSingleSignatures) {
  FreshStore store(GetParam());
  ASSERT_TRUE(store.get()) << store.error();
  std::string error;
  const size_t before = rowsOf(*store).size();
  const std::string good = fakeDigest(1, 32);
  struct Case {
    const char* why;
    std::string name;
    SignatureRow row;
    const char* error;
  } cases[] = {
      {"upper-case digest", "X", {"X", DigestKind::Sig2, "ABCDEF0123456789ABCDEF0123456789"}, "hexadecimal"},
      {"sha-1 length for md5", "X", {"X", DigestKind::Sig1, fakeDigest(2, 40)}, "32 lower-case"},
      {"empty name", "", {"", DigestKind::Sig2, good}, "empty"},
      {"name with a line break", "A\r\nfound=B", {"", DigestKind::Sig2, good}, "printable"},
      {"name outside Windows-1252", "\xE4\xB8\xAD", {"", DigestKind::Sig2, good}, "Windows-1252"},
      {"name over 255 bytes", std::string(256, 'n'), {"", DigestKind::Sig2, good}, "255"},
  };
  for (const Case& c : cases) {
    error.clear();
    EXPECT_FALSE(store->addSignatures(c.name, "", {{c.name, DigestKind::Sig8, fakeDigest(3, 40)}, c.row}, error))
        << c.why;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.why << ": " << error;
  }
  EXPECT_EQ(rowsOf(*store).size(), before);

  ASSERT_TRUE(store->addSignatures("riskware.Tool", "d", {{"", DigestKind::Sig2, good}, {"", DigestKind::Sig2, good}},
                                   error))
      << error;
  ASSERT_TRUE(store->addSignatures("riskware.Tool", "", {{"", DigestKind::Sig8, fakeDigest(3, 40)}}, error)) << error;
  EXPECT_EQ(rowsOf(*store, "riskware.Tool").size(), 2u);
  MalwareInfo info;
  ASSERT_TRUE(store->findMalware("riskware.Tool", info, error));
  EXPECT_EQ(info.risk, 2);
  EXPECT_EQ(info.description, "d");

  uint64_t removed = 9;
  ASSERT_TRUE(store->removeSignatures("riskware.Tool", DigestKind::Sig1, good, removed, error));
  EXPECT_EQ(removed, 0u);  // known as sig2, not sig1
  ASSERT_TRUE(store->removeSignatures("riskware.Tool", DigestKind::Sig2, good, removed, error));
  EXPECT_EQ(removed, 1u);
  EXPECT_EQ(rowsOf(*store, "riskware.Tool").size(), 1u);
  EXPECT_FALSE(store->removeSignatures("No.Such.Name", DigestKind::Sig2, "", removed, error));
  EXPECT_NE(error.find("No.Such.Name"), std::string::npos);
}

// Names no entry can have: each store answers "not found" without an error, so that the
// encyclopedia gives 404 rather than 503, and keeps answering lookups.
TEST_P(Store, NamesNoEntryCanHaveAreNotFound) {
  FreshStore store(GetParam());
  ASSERT_TRUE(store.get()) << store.error();
  const std::string sig2 = fakeDigest(5, 32);
  std::string error;
  ASSERT_TRUE(store->addSignatures("Trojan.Named", "", {{"", DigestKind::Sig2, sig2}}, error)) << error;
  const struct {
    const char* why;
    std::string name;
  } cases[] = {
      {"a byte that starts no UTF-8 sequence", "\xFF"},
      {"a known name with an invalid byte after it", "Trojan.Named\xFF"},
      {"a truncated sequence", "Trojan.\xC3"},
      {"an encoded surrogate", "\xED\xA0\x80"},
      {"a known name with a NUL and more after it", std::string("Trojan.Named\0junk", 17)},
      {"a NUL alone", std::string(1, '\0')},
  };
  for (const auto& c : cases) {
    MalwareInfo info;
    error = "unchanged";
    EXPECT_FALSE(store->findMalware(c.name, info, error)) << c.why;
    EXPECT_EQ(error, "") << c.why;
    error.clear();
    EXPECT_TRUE(rowsOf(*store, c.name).empty()) << c.why;
    uint64_t removed = 9;
    EXPECT_FALSE(store->removeSignatures(c.name, DigestKind::Sig2, "", removed, error)) << c.why;
    EXPECT_NE(error.find("no malware named"), std::string::npos) << c.why << ": " << error;
    EXPECT_EQ(removed, 0u) << c.why;
  }
  SignatureSection section;
  ASSERT_TRUE(makeSignatureSection(1, "", sig2, "", fakeDigest(6, 40), section));
  std::vector<SectionMatch> matches;
  ASSERT_TRUE(store->lookup({section}, matches, error)) << error;
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].names, std::vector<std::string>{"Trojan.Named"});
  EXPECT_EQ(rowsOf(*store, "Trojan.Named").size(), 1u);
}

TEST_P(Store, RecordsLookupSummariesForTheStatistics) {
  FreshStore store(GetParam());
  ASSERT_TRUE(store.get()) << store.error();
  std::string error;
  // Quotes, backslashes, commas and braces travel as they are.
  LookupSummary a{10, "6.1", "de-de", "vorunda", 40, 2, 2};
  LookupSummary b{3, "10.0 \"x\\y\", {z}", "de-de", "", 60, 0, 0};
  ASSERT_TRUE(store->recordLookup(a, 3, error)) << error;
  ASSERT_TRUE(store->recordLookup(a, 0, error)) << error;
  ASSERT_TRUE(store->recordLookup(b, 1, error)) << error;
  StoreStatistics s;
  ASSERT_TRUE(store->statistics(s, error)) << error;
  EXPECT_EQ(s.lookups, 3u);
  EXPECT_EQ(s.sectionsLookedUp, 140u);
  EXPECT_EQ(s.matches, 4u);
  EXPECT_EQ(s.byOs, (std::vector<std::pair<std::string, uint64_t>>{{"6.1", 2}, {"10.0 \"x\\y\", {z}", 1}}));
  EXPECT_EQ(s.byLangid, (std::vector<std::pair<std::string, uint64_t>>{{"de-de", 3}}));
  EXPECT_EQ(s.byRefer, (std::vector<std::pair<std::string, uint64_t>>{{"vorunda", 2}, {"", 1}}));
}

// Two stores on one database, as two server processes have: the same names and digests
// added from both at once end up once each, and every recorded lookup is counted.
TEST_P(Store, TwoProcessesAddAndRecordAtOnceWithoutLossOrDuplicates) {
  FreshStore first(GetParam());
  ASSERT_TRUE(first.get()) << first.error();
  std::string error;
  auto second = openSignatureStore(first.address(), error);
  ASSERT_TRUE(second) << error;
  const size_t seeded = rowsOf(*first).size();
  constexpr int kNames = 20, kLookups = 300;
  auto work = [&](SignatureStore* store, int offset, std::string* failure) {
    for (int i = 0; i < kNames; ++i) {
      const int n = (i + offset) % kNames;  // the two go through the names in another order
      std::string e;
      if (!store->addSignatures("Worm.Shared" + std::to_string(n), "",
                                {{"", DigestKind::Sig2, fakeDigest(1000 + n, 32)},
                                 {"", DigestKind::Sig8, fakeDigest(2000 + n, 40)}},
                                e))
        *failure = e;
    }
    for (int i = 0; i < kLookups; ++i) {
      std::string e;
      store->recordLookup({1, "6.1", "en-us", "two", 5, 0, 0}, 1, e);
    }
  };
  std::string failure1, failure2;
  std::thread a(work, first.get(), 0, &failure1), b(work, second.get(), kNames / 2, &failure2);
  a.join();
  b.join();
  EXPECT_EQ(failure1, "");
  EXPECT_EQ(failure2, "");
  second.reset();  // writes its queued statistics

  StoreStatistics s;
  ASSERT_TRUE(first->statistics(s, error)) << error;
  EXPECT_EQ(s.lookups, 2u * kLookups);
  EXPECT_EQ(s.sectionsLookedUp, 2u * kLookups * 5);
  EXPECT_EQ(s.malwareCount, 5u + kNames);
  EXPECT_EQ(rowsOf(*first).size(), seeded + 2 * kNames);
}

// While the store refuses the statistics, the summaries stay queued and are written
// once it takes them again.
TEST_P(Store, StatisticsRefusedForAWhileAreWrittenLater) {
  StatisticsWriter::Timing quick;
  quick.gather = std::chrono::milliseconds(10);
  quick.retry = std::chrono::milliseconds(50);
  FreshStore store(GetParam(), quick);
  ASSERT_TRUE(store.get()) << store.error();
  std::string error;
  // The fault: SQLite's lookups table renamed away, PostgreSQL's refusing new rows.
  auto refuseWrites = [&](bool refuse) {
    if (GetParam() == StoreKind::Sqlite) {
      const std::string sql = refuse ? "ALTER TABLE lookups RENAME TO lookups_away"
                                     : "ALTER TABLE lookups_away RENAME TO lookups";
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(store.address().c_str(), &db), SQLITE_OK);
      sqlite3_busy_timeout(db, 5000);
      EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
      sqlite3_close(db);
    } else {
      const std::string sql = refuse ? "ALTER TABLE lookups ADD CONSTRAINT refused CHECK (false) NOT VALID"
                                     : "ALTER TABLE lookups DROP CONSTRAINT refused";
      PGconn* c = PQconnectdb(store.address().c_str());
      PGresult* r = PQexec(c, sql.c_str());
      EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(c);
      PQclear(r);
      PQfinish(c);
    }
  };
  refuseWrites(true);
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(store->recordLookup({1, "6.1", "en-us", "", 2, 0, 0}, 0, error));
  ASSERT_TRUE(refusedAtLeast(*store, 3)) << "the store refused " << store->refusedStatisticsBatches()
                                         << " batches within 10 s, expected several";
  EXPECT_EQ(store->pendingStatistics(), 50u);
  StoreStatistics s;
  EXPECT_FALSE(store->statistics(s, error));
  refuseWrites(false);
  for (int i = 0; i < 100 && store->pendingStatistics() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(store->pendingStatistics(), 0u);
  EXPECT_TRUE(store->statistics(s, error)) << error;
  EXPECT_EQ(s.lookups, 50u);
}

// The database ends every session of the store (a restart does the same): the store's
// pooled connections are broken, and the store answers right again by itself.
TEST(PostgresStore, AnswersAgainAfterTheDatabaseEndsItsSessions) {
  FreshStore store(StoreKind::Postgres);
  ASSERT_TRUE(store.get()) << store.error();
  std::string error;
  const std::string sig2 = fakeDigest(7, 32);
  ASSERT_TRUE(store->addSignatures("Trojan.Survivor", "", {{"", DigestKind::Sig2, sig2}}, error)) << error;
  SignatureSection section;
  ASSERT_TRUE(makeSignatureSection(1, "", sig2, "", fakeDigest(8, 40), section));
  std::vector<SectionMatch> matches;
  ASSERT_TRUE(store->lookup({section}, matches, error)) << error;

  PGconn* admin = PQconnectdb(store.address().c_str());
  PGresult* r = PQexec(admin,
                       "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                       "WHERE datname = current_database() AND pid <> pg_backend_pid()");
  EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(admin);
  EXPECT_GE(PQntuples(r), 1);
  PQclear(r);
  PQfinish(admin);

  int failures = 0;
  for (int attempt = 0; attempt < 5; ++attempt) {
    matches.clear();
    if (store->lookup({section}, matches, error)) break;
    ++failures;
  }
  EXPECT_LE(failures, 1) << error;  // only the call that met the broken connection
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].names, std::vector<std::string>{"Trojan.Survivor"});
  ASSERT_TRUE(store->recordLookup({1, "6.1", "en-us", "", 1, 0, 0}, 1, error));
  StoreStatistics s;
  bool written = false;
  for (int attempt = 0; attempt < 5 && !written; ++attempt) written = store->statistics(s, error);
  EXPECT_TRUE(written) << error;
  EXPECT_EQ(s.lookups, 1u);
}

// The sessions of the store's database other than the asking one.
std::set<std::string> storeSessions(const std::string& address) {
  std::set<std::string> pids;
  PGconn* c = PQconnectdb(address.c_str());
  PGresult* r = PQexec(c,
                       "SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                       "AND pid <> pg_backend_pid()");
  EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(c);
  for (int i = 0; i < PQntuples(r); ++i) pids.insert(PQgetvalue(r, i, 0));
  PQclear(r);
  PQfinish(c);
  return pids;
}

// A statement the database refuses (here every statistics batch, again and again) leaves
// the store's sessions as they are: none is closed and opened anew.
TEST(PostgresStore, KeepsItsSessionsWhenTheDatabaseRefusesAStatement) {
  StatisticsWriter::Timing quick;
  quick.gather = std::chrono::milliseconds(10);
  quick.retry = std::chrono::milliseconds(30);
  FreshStore store(StoreKind::Postgres, quick);
  ASSERT_TRUE(store.get()) << store.error();
  std::string error;
  PGconn* admin = PQconnectdb(store.address().c_str());
  auto sql = [&](const char* text) {
    PGresult* r = PQexec(admin, text);
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(admin);
    PQclear(r);
  };
  sql("ALTER TABLE lookups ADD CONSTRAINT refused CHECK (false) NOT VALID");
  PQfinish(admin);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(store->recordLookup({1, "6.1", "en-us", "", 1, 0, 0}, 0, error));
  ASSERT_TRUE(refusedAtLeast(*store, 3)) << "the store refused " << store->refusedStatisticsBatches()
                                         << " batches within 10 s, expected several";
  const std::set<std::string> before = storeSessions(store.address());
  ASSERT_FALSE(before.empty());
  const uint64_t refusedBefore = store->refusedStatisticsBatches();
  ASSERT_TRUE(refusedAtLeast(*store, refusedBefore + 3))
      << "the store refused " << store->refusedStatisticsBatches() - refusedBefore
      << " more batches within 10 s, expected several";
  SignatureSection section;
  ASSERT_TRUE(makeSignatureSection(1, "", fakeDigest(1, 32), "", fakeDigest(2, 40), section));
  std::vector<SectionMatch> matches;
  ASSERT_TRUE(store->lookup({section}, matches, error)) << error;
  EXPECT_EQ(storeSessions(store.address()), before);
  EXPECT_EQ(store->pendingStatistics(), 5u);
}

// Another connection holds the write lock: a write gives up at the store's call time-out
// (not after a fixed wait of its own), lookups go on answering, and once the lock is gone
// the same store writes again.
TEST(SqliteStore, GivesUpOnALockHeldElsewhereAtItsCallTimeout) {
  TempDir dir;
  std::string error;
  auto store = SqliteStore::open(dir.file("s.db"), error);
  ASSERT_TRUE(store) << error;
  const std::string sig2 = fakeDigest(3, 32);
  ASSERT_TRUE(store->addSignatures("Trojan.Before", "", {{"", DigestKind::Sig2, sig2}}, error)) << error;
  store->setCallTimeout(300);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dir.file("s.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE meta SET value = value", nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(other);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(store->addSignatures("Trojan.During", "", {{"", DigestKind::Sig2, fakeDigest(4, 32)}}, error));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_NE(error.find("locked"), std::string::npos) << error;
  EXPECT_GE(waited, std::chrono::milliseconds(250));
  EXPECT_LT(waited, std::chrono::milliseconds(3000));
  SignatureSection section;
  ASSERT_TRUE(makeSignatureSection(1, "", sig2, "", fakeDigest(5, 40), section));
  std::vector<SectionMatch> matches;
  ASSERT_TRUE(store->lookup({section}, matches, error)) << error;
  EXPECT_EQ(matches.size(), 1u);

  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  EXPECT_TRUE(store->addSignatures("Trojan.After", "", {{"", DigestKind::Sig2, fakeDigest(6, 32)}}, error)) << error;
}

TEST(SqliteStore, NamesTheFileItCannotOpen) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(SqliteStore::open(dir.file("missing-folder/s.db"), error));
  EXPECT_NE(error.find("missing-folder/s.db"), std::string::npos) << error;
}

TEST(PostgresStore, NamesTheDatabaseItCannotReach) {
  std::string error;
  EXPECT_FALSE(PostgresStore::open("postgresql://vorunda@127.0.0.1:1/none?connect_timeout=2", error));
  EXPECT_NE(error.find("cannot connect to the PostgreSQL database"), std::string::npos) << error;
}

TEST(SqliteStore, ProbesEachDigestThroughThePrimaryKey) {
  TempDir dir;
  std::string error;
  auto store = SqliteStore::open(dir.file("s.db"), error);
  ASSERT_TRUE(store) << error;
  const std::string plan = store->lookupPlan();
  EXPECT_NE(plan.find("SEARCH s USING PRIMARY KEY (kind=? AND digest=?)"), std::string::npos) << plan;
  EXPECT_NE(plan.find("SEARCH m USING INTEGER PRIMARY KEY (rowid=?)"), std::string::npos) << plan;
  EXPECT_EQ(plan.find("SCAN"), std::string::npos) << plan;
}

// The file at the store's path truncated and restored in place, or deleted and replaced
// by a copy: lookups fail or answer right meanwhile (never a wrong verdict from an
// emptied file), and answer right again within seconds, without reopening the store.
TEST(SqliteStore, ServesFromTheFileAtItsPathAgainAfterItIsTruncatedOrReplaced) {
  TempDir dir;
  const std::string path = dir.file("s.db"), backup = dir.file("backup.db");
  std::string error;
  auto store = SqliteStore::open(path, error);
  ASSERT_TRUE(store) << error;
  const std::string sig2 = fakeDigest(7, 32);
  ASSERT_TRUE(store->addSignatures("Trojan.Restored", "", {{"", DigestKind::Sig2, sig2}}, error)) << error;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, ("VACUUM INTO '" + backup + "'").c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  SignatureSection section;
  ASSERT_TRUE(makeSignatureSection(1, "", sig2, "", fakeDigest(8, 40), section));
  auto verdict = [&](bool& ok) {
    std::vector<SectionMatch> matches;
    std::string e;
    ok = store->lookup({section}, matches, e);
    return matches.size() == 1 ? matches[0].names[0] : std::string();
  };
  auto servesAgain = [&] {
    for (int i = 0; i < 100; ++i) {
      bool ok;
      if (verdict(ok) == "Trojan.Restored") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  auto copyBackupTo = [&](std::ios::openmode mode) {
    std::ifstream in(backup, std::ios::binary);
    std::ofstream out(path, std::ios::binary | mode);
    out << in.rdbuf();
  };
  namespace fs = std::filesystem;

  // Truncated in place, then the backup written into the same file.
  ASSERT_EQ(::truncate(path.c_str(), 0), 0);
  for (int i = 0; i < 5; ++i) {
    bool ok;
    const std::string name = verdict(ok);
    EXPECT_TRUE(!ok || name == "Trojan.Restored") << "a lookup on the emptied file answered \"" << name << "\"";
  }
  copyBackupTo(std::ios::in | std::ios::out);
  EXPECT_TRUE(servesAgain());

  // Deleted with its journal files, then a copy put in its place.
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path + suffix);
  {
    bool ok;
    verdict(ok);
  }
  copyBackupTo(std::ios::trunc);
  EXPECT_TRUE(servesAgain());
}

}  // namespace
}  // namespace vorunda::server
