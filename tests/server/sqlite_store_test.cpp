// The SQLite signature store: creation and seeding, lookups over the four digest kinds,
// all-or-nothing additions, removal, statistics, and the index use of a lookup.
#include <gtest/gtest.h>

#include "server/sqlite_store.h"
#include "server_test_support.h"

namespace vorunda::server {
namespace {

using testing::fakeDigest;
using testing::TempDir;

// Collects every row the store lists, or only those under one name. A failed listing fails the
// calling test through EXPECT_TRUE, yet the rows gathered so far are still returned.
std::vector<SignatureRow> rowsOf(SignatureStore& store, const std::string& name = "") {
  std::vector<SignatureRow> rows;
  std::string error;
  EXPECT_TRUE(store.listSignatures(name, [&](const SignatureRow& r) { rows.push_back(r); }, error)) << error;
  return rows;
}

// The inner scope destroys the first store, so the second open must read the changes back from the
// file.
TEST(SqliteStore, CreatesAndSeedsOnceThenKeepsChanges) {
  TempDir dir;
  std::string error;
  size_t seeded;
  {
    auto store = SqliteStore::open(dir.file("s.db"), error);
    ASSERT_TRUE(store) << error;
    seeded = rowsOf(*store).size();
    // The seed holds at least five rows; two of them are Sig2 rows under Trojan.Win32.Demoloader,
    // with risk 3.
    EXPECT_GE(seeded, 5u);
    MalwareInfo info;
    ASSERT_TRUE(store->findMalware("Trojan.Win32.Demoloader", info, error)) << error;
    EXPECT_EQ(info.risk, 3);
    EXPECT_EQ(info.signatures.size(), 2u);
    uint64_t removed = 0;
    // An empty digest removes every signature of the name with that kind, so both seeded rows go
    // at once.
    ASSERT_TRUE(store->removeSignatures("Trojan.Win32.Demoloader", DigestKind::Sig2, "", removed, error)) << error;
    EXPECT_EQ(removed, 2u);
  }
  // Opening again neither seeds again nor loses the removal.
  auto store = SqliteStore::open(dir.file("s.db"), error);
  ASSERT_TRUE(store) << error;
  EXPECT_EQ(rowsOf(*store).size(), seeded - 2);
  MalwareInfo info;
  // With its last signature gone, the name is no longer found. That is a plain false with the
  // error left empty, not a failure.
  EXPECT_FALSE(store->findMalware("Trojan.Win32.Demoloader", info, error));
  EXPECT_EQ(error, "");

  // A missing parent folder is not created, and the error names the path it could not open.
  EXPECT_FALSE(SqliteStore::open(dir.file("missing-folder/s.db"), error));
  EXPECT_NE(error.find("missing-folder/s.db"), std::string::npos) << error;
}

TEST(SqliteStore, LooksUpEachKindAndGathersNamesPerSection) {
  TempDir dir;
  std::string error;
  auto store = SqliteStore::open(dir.file("s.db"), error);
  ASSERT_TRUE(store) << error;
  // fakeDigest's second argument is the length: 32 for the MD5 kinds, 40 for Sig8.
  const std::string a1 = fakeDigest(1, 32), b3 = fakeDigest(3, 32), c2 = fakeDigest(2, 32), d8 = fakeDigest(8, 40);
  ASSERT_TRUE(store->addSignatures("Alpha", "", {{"Alpha", DigestKind::Sig1, a1}}, error)) << error;
  ASSERT_TRUE(store->addSignatures("Beta", "", {{"Beta", DigestKind::Sig3, b3}}, error)) << error;
  ASSERT_TRUE(store->addSignatures("Gamma", "", {{"Gamma", DigestKind::Sig2, c2}}, error)) << error;
  ASSERT_TRUE(store->addSignatures("Delta", "", {{"Delta", DigestKind::Sig8, d8}}, error)) << error;
  // The same digest under a second name, and a digest known only as another kind.
  ASSERT_TRUE(store->addSignatures("Epsilon", "", {{"Epsilon", DigestKind::Sig2, c2}}, error)) << error;

  const std::string none = fakeDigest(99, 32), noneSha = fakeDigest(98, 40);
  // Each row gives one section's sig1, sig2, sig3 and sig8, in makeSignatureSection's argument
  // order. A digest matches only through the slot of the kind it was stored as, so a1 in the sig2
  // slot of section 6 finds nothing.
  const std::string rows[][4] = {
      {a1, none, none, noneSha},  // sig1
      {"", none, "", noneSha},    // no region, nothing known
      {none, none, b3, noneSha},  // sig3
      {none, c2, none, d8},       // sig2 under two names, and sig8
      {none, none, none, d8},     // sig8
      {none, a1, none, noneSha},  // a1 is known as sig1 only
  };
  std::vector<SignatureSection> sections(6);
  for (uint32_t n = 0; n < 6; ++n)
    ASSERT_TRUE(makeSignatureSection(n + 1, rows[n][0], rows[n][1], rows[n][2], rows[n][3], sections[n])) << n;
  std::vector<SectionMatch> matches;
  ASSERT_TRUE(store->lookup(sections, matches, error)) << error;
  // Sections 2 and 6 match nothing, and matches list only matched sections, in section order.
  ASSERT_EQ(matches.size(), 4u);
  EXPECT_EQ(matches[0].number, 1u);
  EXPECT_EQ(matches[0].names, std::vector<std::string>{"Alpha"});
  EXPECT_EQ(matches[1].number, 3u);
  EXPECT_EQ(matches[1].names, std::vector<std::string>{"Beta"});
  EXPECT_EQ(matches[2].number, 4u);
  // The sig2 hit (Gamma and Epsilon) and the sig8 hit (Delta) are merged into one match, and the
  // names come back in alphabetical order.
  EXPECT_EQ(matches[2].names, (std::vector<std::string>{"Delta", "Epsilon", "Gamma"}));
  EXPECT_EQ(matches[3].number, 5u);
  EXPECT_EQ(matches[3].names, std::vector<std::string>{"Delta"});
}

TEST(SqliteStore, LookupsSeeSignaturesThatAnotherProcessAdds) {
  TempDir dir;
  std::string error;
  auto serving = SqliteStore::open(dir.file("s.db"), error);
  ASSERT_TRUE(serving) << error;
  // A second store on the same file stands in for the add command's own process. The serving store
  // learns of its additions only by looking at the store's generation.
  auto other = SqliteStore::open(dir.file("s.db"), error);  // as the add command would
  ASSERT_TRUE(other) << error;
  SignatureSection section;
  const std::string sig2 = fakeDigest(1, 32);
  ASSERT_TRUE(makeSignatureSection(1, "", sig2, "", fakeDigest(2, 40), section));
  std::vector<SectionMatch> matches;
  ASSERT_TRUE(serving->lookup({section}, matches, error)) << error;
  // Nothing is known yet, and this first lookup makes the serving store start from the empty
  // state.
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

TEST(SqliteStore, AddsAllOrNothingAndRemovesSingleSignatures) {
  TempDir dir;
  std::string error;
  auto store = SqliteStore::open(dir.file("s.db"), error);
  ASSERT_TRUE(store) << error;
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
  // Each case pairs a valid Sig8 row with one bad row. The whole call is refused, so neither row
  // is stored, as the unchanged count after the loop shows.
  for (const Case& c : cases) {
    error.clear();
    EXPECT_FALSE(store->addSignatures(c.name, "", {{c.name, DigestKind::Sig8, fakeDigest(3, 40)}, c.row}, error))
        << c.why;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.why << ": " << error;
  }
  EXPECT_EQ(rowsOf(*store).size(), before);

  // The same digest twice in one call is stored once. A later call under the same name adds to it
  // and keeps the earlier description, even though it passes an empty one.
  ASSERT_TRUE(store->addSignatures("riskware.Tool", "d", {{"", DigestKind::Sig2, good}, {"", DigestKind::Sig2, good}},
                                   error))
      << error;
  ASSERT_TRUE(store->addSignatures("riskware.Tool", "", {{"", DigestKind::Sig8, fakeDigest(3, 40)}}, error)) << error;
  EXPECT_EQ(rowsOf(*store, "riskware.Tool").size(), 2u);
  MalwareInfo info;
  ASSERT_TRUE(store->findMalware("riskware.Tool", info, error));
  EXPECT_EQ(info.risk, 2);
  EXPECT_EQ(info.description, "d");

  // Starts at 9 so the 0 below shows the call sets removed even when nothing matches.
  uint64_t removed = 9;
  ASSERT_TRUE(store->removeSignatures("riskware.Tool", DigestKind::Sig1, good, removed, error));
  EXPECT_EQ(removed, 0u);  // known as sig2, not sig1
  ASSERT_TRUE(store->removeSignatures("riskware.Tool", DigestKind::Sig2, good, removed, error));
  EXPECT_EQ(removed, 1u);
  EXPECT_EQ(rowsOf(*store, "riskware.Tool").size(), 1u);
  // Removing under an unknown name fails and names it, unlike a known name where the kind merely
  // matches nothing.
  EXPECT_FALSE(store->removeSignatures("No.Such.Name", DigestKind::Sig2, "", removed, error));
  EXPECT_NE(error.find("No.Such.Name"), std::string::npos);
}

TEST(SqliteStore, RecordsLookupSummariesForTheStatistics) {
  TempDir dir;
  std::string error;
  auto store = SqliteStore::open(dir.file("s.db"), error);
  ASSERT_TRUE(store) << error;
  // By position, the fifth field (40 and 60) adds up to sectionsLookedUp: 40 + 40 + 60 = 140. The
  // count passed to recordLookup adds up to matches: 3 + 0 + 1 = 4.
  LookupSummary a{10, "6.1", "de-de", "vorunda", 40, 2, 2};
  LookupSummary b{3, "10.0", "de-de", "", 60, 0, 0};
  ASSERT_TRUE(store->recordLookup(a, 3, error)) << error;
  ASSERT_TRUE(store->recordLookup(a, 0, error)) << error;
  ASSERT_TRUE(store->recordLookup(b, 1, error)) << error;
  StoreStatistics s;
  ASSERT_TRUE(store->statistics(s, error)) << error;
  EXPECT_EQ(s.lookups, 3u);
  EXPECT_EQ(s.sectionsLookedUp, 140u);
  EXPECT_EQ(s.matches, 4u);
  // Counts are kept per text, most frequent first, as 6.1 (2) before 10.0 (1) shows. An empty
  // refer text is counted like any other.
  EXPECT_EQ(s.byOs, (std::vector<std::pair<std::string, uint64_t>>{{"6.1", 2}, {"10.0", 1}}));
  EXPECT_EQ(s.byLangid, (std::vector<std::pair<std::string, uint64_t>>{{"de-de", 3}}));
  EXPECT_EQ(s.byRefer, (std::vector<std::pair<std::string, uint64_t>>{{"vorunda", 2}, {"", 1}}));
}

TEST(SqliteStore, ProbesEachDigestThroughThePrimaryKey) {
  TempDir dir;
  std::string error;
  auto store = SqliteStore::open(dir.file("s.db"), error);
  ASSERT_TRUE(store) << error;
  // lookupPlan gives SQLite's query plan for the lookup. Each digest must be found through a key,
  // with no table scan anywhere.
  const std::string plan = store->lookupPlan();
  EXPECT_NE(plan.find("SEARCH s USING PRIMARY KEY (kind=? AND digest=?)"), std::string::npos) << plan;
  EXPECT_NE(plan.find("SEARCH m USING INTEGER PRIMARY KEY (rowid=?)"), std::string::npos) << plan;
  EXPECT_EQ(plan.find("SCAN"), std::string::npos) << plan;
}

}  // namespace
}  // namespace vorunda::server
