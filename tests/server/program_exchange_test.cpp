// The program's own client against the update server on loopback: the version query,
// and a lookup document composed by the program's composer from signatures computed by
// the scan's code, posted by its HTTP exchange and read by its reply reader.
#include <gtest/gtest.h>

#include "lookup/http_exchange.h"
#include "lookup/lookup_request.h"
#include "lookup/version_query.h"
#include "scan/file_signatures.h"
#include "scan/pe_fixture.h"
#include "store_fixture.h"
#include "support/recording_output.h"

namespace vorunda::server {
namespace {

// Each UTF-16 code unit is cut to one char, which keeps the text only when it is ASCII.
std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Keeps each hit as a (name, path) pair and counts completed replies, so the test can check the
// verdicts and that exactly one reply was read through.
struct Hits : LookupListener {
  std::vector<std::pair<std::u16string, std::u16string>> found;  // name, path
  int completions = 0;
  void fileHit(const std::u16string& name, const std::u16string& path) override { found.emplace_back(name, path); }
  void replyComplete() override { ++completions; }
};

// Goes through the program's own parser for an update-server address. A parse failure fails the
// test but still returns the default address.
UpdateServerAddress address(int port) {
  UpdateServerAddress a;
  EXPECT_TRUE(parseUpdateServer("127.0.0.1:" + std::to_string(port), a));
  return a;
}

// "260314-091502" is read as YYMMDD-HHMMSS: year 26, month 3, day 14, 09:15:02.
TEST(ProgramExchange, VersionQueryReadsTheServersStamp) {
  ServerOptions options;
  options.stamp = "260314-091502";
  testing::RunningServer server(options);
  ASSERT_GT(server.port(), 0) << server.error();
  RecordingOutput output;
  ASSERT_TRUE(startSocketsForExchanges(output));
  UpdateStamp stamp;
  ASSERT_TRUE(queryServerVersion(address(server.port()), stamp, output));
  EXPECT_EQ(stamp.year, 26);
  EXPECT_EQ(stamp.month, 3);
  EXPECT_EQ(stamp.day, 14);
  EXPECT_EQ(stamp.hour, 9);
  EXPECT_EQ(stamp.minute, 15);
  EXPECT_EQ(stamp.second, 2);
}

class ProgramExchangeWithStore : public ::testing::TestWithParam<testing::StoreKind> {};

// Runs the lookup test once against each store kind, naming each instance by storeKindName.
INSTANTIATE_TEST_SUITE_P(BothKinds, ProgramExchangeWithStore,
                         ::testing::Values(testing::StoreKind::Sqlite, testing::StoreKind::Postgres),
                         [](const auto& info) { return std::string(testing::storeKindName(info.param)); });

TEST_P(ProgramExchangeWithStore, LookupGetsTheVerdictsForTheScannedFiles) {
  testing::FreshStore store(GetParam());
  ASSERT_TRUE(store.get()) << store.error();
  testing::RunningServer server(*store, ServerOptions{});
  ASSERT_GT(server.port(), 0) << server.error();

  // Three files as the scan sees them: two PE images and a file without sections.
  PeFixture first, second;
  second.fileSize = 0x400;
  second.sections = {{0x180, 0x280}};
  const std::vector<std::vector<uint8_t>> files = {first.bytes(), second.bytes(), std::vector<uint8_t>(100, 0x42)};
  const std::vector<std::u16string> paths = {u"c:\\windows\\system32\\first.dll", u"c:\\program files\\second.exe",
                                             u"c:\\data\\plain.bin"};
  std::vector<FileSignature> signatures;
  std::u16string signatureText;
  Md5Digest md5;
  Sha1Digest sha1;
  for (size_t i = 0; i < files.size(); ++i) {
    // Sections are numbered from 1 in the order of `paths`, the same order postLookup later
    // receives, so each verdict can lead back to its file.
    signatures.push_back(computeFileSignature(files[i].data(), files[i].size(), md5, sha1));
    appendSignatureSection(signatureText, static_cast<uint32_t>(i + 1), signatures.back(), paths[i]);
  }
  // The PE image yields a sig1 and the plain bytes none, so the third file can match only through
  // another digest.
  ASSERT_FALSE(signatures[0].sig1.empty());
  ASSERT_TRUE(signatures[2].sig1.empty());

  // The second file is known by its sig3 under two names, the third by its sha-1.
  std::string error;
  ASSERT_TRUE(server.store().addSignatures("Trojan.Win32.Second", "",
                                           {{"", DigestKind::Sig3, narrow(signatures[1].sig3)}}, error))
      << error;
  // Keyed by the second file's sig1, not its sig3, so that file matches through two kinds of
  // digest. The UTF-8 ö must come back as the UTF-16 character.
  ASSERT_TRUE(server.store().addSignatures("riskware.Win32.Zw\xC3\xB6lf", "",
                                           {{"", DigestKind::Sig1, narrow(signatures[1].sig1)}}, error))
      << error;
  // The third file is keyed by its sig8.
  ASSERT_TRUE(server.store().addSignatures("heuristic.hiddenmodule", "",
                                           {{"", DigestKind::Sig8, narrow(signatures[2].sig8)}}, error))
      << error;

  LookupFacts facts;
  facts.startTick = 1000;
  facts.finishTick = 13500;
  facts.osMajor = 6;
  facts.osMinor = 1;
  facts.localeTag = u"de-de";
  facts.refer = u"vorunda";
  // sectionCount matches the three signature sections appended above. The de-de locale is what the
  // statistics count below.
  facts.sectionCount = 3;
  facts.traceHits = 1;
  const std::string document =
      LookupRequest::compose(facts, {{u"Toolbar", u"HKEY_LOCAL_MACHINE\\Software\\Toolbar"}}, signatureText);

  RecordingOutput output;
  ASSERT_TRUE(startSocketsForExchanges(output));
  HttpExchange exchange(address(server.port()), output);
  Hits hits;
  ASSERT_EQ(exchange.postLookup(document, paths, hits), 1);
  EXPECT_EQ(hits.completions, 1);
  const std::vector<std::pair<std::u16string, std::u16string>> expected = {
      {u"Trojan.Win32.Second", paths[1]},
      {u"riskware.Win32.Zw\u00F6lf", paths[1]},
      {u"heuristic.hiddenmodule", paths[2]},
  };
  // The order of hits follows the server's reply, so both lists are sorted before they are
  // compared.
  auto sorted = hits.found;
  std::sort(sorted.begin(), sorted.end());
  auto sortedExpected = expected;
  std::sort(sortedExpected.begin(), sortedExpected.end());
  EXPECT_EQ(sorted, sortedExpected);

  // One lookup is recorded with three matches, one per signature added, though two of them belong
  // to the same file.
  StoreStatistics s;
  ASSERT_TRUE(server.store().statistics(s, error)) << error;
  EXPECT_EQ(s.lookups, 1u);
  EXPECT_EQ(s.matches, 3u);
  EXPECT_EQ(s.byLangid, (std::vector<std::pair<std::string, uint64_t>>{{"de-de", 1}}));
}

}  // namespace
}  // namespace vorunda::server
