// The trace container and loading the database from it: what verifies, what gives an
// empty database, and how the text is cut into records.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "utils/text.h"
#include "scan/fake_registry.h"
#include "scan/md5_digest.h"
#include "scan/trace_container.h"
#include "tools/traces/trace_container_writer.h"
#include "scan/trace_database.h"

namespace vorunda {
namespace {

using Bytes = std::vector<uint8_t>;

// Three CR LF lines: two kind-6 file traces and one kind-7 registry trace with hive, key and value
// fields. sizeof counts the closing NUL, which the layout test expects to be part of the inflated
// section.
const char kThreeRecords[] =
    "6|Trojan.Qorba|programfilesdir+\\Qorba\\qorba.exe\r\n"
    "6|Adware.Zvelin|C:\\zvelin\\zvelin.dll\r\n"
    "7|Worm.Vexta|HKEY_CURRENT_USER|\\Software\\Vexta|Run\r\n";

// Reads four bytes at offset, lowest first. Indexing is unchecked, so offset + 4 must not pass the
// vector's size.
uint32_t le32(const Bytes& bytes, size_t offset) {
  return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 |
         uint32_t(bytes[offset + 2]) << 16 | uint32_t(bytes[offset + 3]) << 24;
}
// Writes value lowest byte first; for example, 136 gives 0x88, 0, 0, 0.
void putLe32(Bytes& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = uint8_t(value >> (8 * i));
}
// Each section table row is 12 bytes, holding offset, compressed size and inflated size in that
// field order, so entry(5, 2) lies 68 bytes past the table's start.
size_t entry(size_t section, size_t field) { return kTraceSectionTableOffset + section * 12 + field * 4; }

// Writes a matching digest, as a container that was built wrongly would carry.
void redigest(Bytes& bytes) {
  // The digested range runs from section 0's offset to the end of the bytes, so the header before
  // it stays outside. The offset is read after any change the caller made.
  uint32_t start = le32(bytes, entry(0, 0));
  Md5Digest md5;
  uint8_t digest[16];
  char16_t text[33];
  // Only the 16 raw digest bytes are copied into the header; the text form md5OneShot also fills
  // is not needed here.
  md5OneShot(md5, bytes.size() - start, bytes.data() + start, digest, text);
  std::copy(digest, digest + 16, bytes.begin() + kTraceDigestOffset);
}

// One database, registry and environment serve every load in a test, so a later load shows whether
// an earlier one is replaced.
class TraceDatabaseLoad : public testing::Test {
 protected:
  size_t load(const Bytes& bytes) { return database.load(bytes.data(), bytes.size(), registry, environment); }
  // Copies each record's text in index order, for comparison against the expected lists.
  std::vector<std::u16string> texts() const {
    std::vector<std::u16string> out;
    for (size_t i = 0; i < database.recordCount(); ++i)
      out.emplace_back(database.record(i).text());
    return out;
  }
  FakeRegistry registry;
  FakeEnvironment environment;
  TraceDatabase database;
};

TEST_F(TraceDatabaseLoad, BuiltContainerHasTheSixSectionLayoutAndLoads) {
  Bytes bytes = buildTraceContainer(kThreeRecords, 3);
  // Sections lie back to back after the 136-byte header, using the compressed sizes below: 136 + 9
  // = 145, + 8 = 153, + 8 = 161, + 8 = 169, + 9 = 178.
  const uint32_t offsets[] = {136, 145, 153, 161, 169, 178};
  const uint32_t compressed[] = {9, 8, 8, 8, 9};
  const uint32_t inflated[] = {1, 0, 0, 0, 1, uint32_t(sizeof kThreeRecords)};  // the NUL counts
  for (size_t s = 0; s < 6; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(le32(bytes, entry(s, 0)), offsets[s]);
    // Section 5's compressed size is not fixed here; the check below that it reaches exactly the
    // end of the file covers it.
    if (s < 5) {
      EXPECT_EQ(le32(bytes, entry(s, 1)), compressed[s]);
    }
    EXPECT_EQ(le32(bytes, entry(s, 2)), inflated[s]);
  }
  EXPECT_EQ(le32(bytes, 4), 136u);
  EXPECT_EQ(le32(bytes, kTraceLineCountOffset), 3u);
  // Section 5 must end at the last byte, with nothing trailing.
  EXPECT_EQ(le32(bytes, entry(5, 0)) + le32(bytes, entry(5, 1)), bytes.size());

  EXPECT_TRUE(TraceDatabase::verifyContainer(bytes.data(), bytes.size()));
  ASSERT_EQ(load(bytes), 3u);
  const std::vector<std::u16string> expected = {
      u"6|Trojan.Qorba|programfilesdir+\\Qorba\\qorba.exe",
      u"6|Adware.Zvelin|C:\\zvelin\\zvelin.dll",
      u"7|Worm.Vexta|HKEY_CURRENT_USER|\\Software\\Vexta|Run",
  };
  EXPECT_EQ(texts(), expected);
}

TEST_F(TraceDatabaseLoad, WhatTheDigestCoversAndWhatItDoesNot) {
  const Bytes good = buildTraceContainer(kThreeRecords, 3);
  // Each case names a change and the check it must give, which also decides whether load yields
  // all three records or none.
  const struct {
    const char* name;
    std::function<void(Bytes&)> change;
    TraceContainerCheck check;
  } cases[] = {
      {"unchanged", [](Bytes&) {}, TraceContainerCheck::Valid},
      {"exactly the header", [](Bytes& b) { b.resize(136); }, TraceContainerCheck::TooSmall},
      {"cut inside the section table", [](Bytes& b) { b.resize(100); }, TraceContainerCheck::TooSmall},
      {"empty", [](Bytes& b) { b.clear(); }, TraceContainerCheck::TooSmall},
      {"magic", [](Bytes& b) { b[3] = 'X'; }, TraceContainerCheck::WrongMagic},
      {"digest byte", [](Bytes& b) { b[8 + 15] ^= 1; }, TraceContainerCheck::DigestMismatch},
      {"first data byte", [](Bytes& b) { b[136] ^= 0x40; }, TraceContainerCheck::DigestMismatch},
      {"last byte", [](Bytes& b) { b.back() ^= 1; }, TraceContainerCheck::DigestMismatch},
      {"one byte cut off", [](Bytes& b) { b.pop_back(); }, TraceContainerCheck::DigestMismatch},
      {"section 0 offset moved", [](Bytes& b) { putLe32(b, entry(0, 0), 137); },
       TraceContainerCheck::DigestMismatch},
      {"section 0 offset past the end", [](Bytes& b) { putLe32(b, entry(0, 0), 0xFFFFFFF0u); },
       TraceContainerCheck::DigestMismatch},
      // The header outside the digested range is carried, not checked.
      {"header size", [](Bytes& b) { putLe32(b, 4, 999); }, TraceContainerCheck::Valid},
      {"stated line count", [](Bytes& b) { putLe32(b, kTraceLineCountOffset, 7); }, TraceContainerCheck::Valid},
      {"section 2 entry", [](Bytes& b) { putLe32(b, entry(2, 1), 12345); }, TraceContainerCheck::Valid},
      {"section 0 sizes", [](Bytes& b) { putLe32(b, entry(0, 2), 77); }, TraceContainerCheck::Valid},
  };
  // Each case starts from a fresh copy of the good container, so changes never accumulate.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = good;
    c.change(bytes);
    EXPECT_EQ(checkTraceContainer(bytes.data(), bytes.size()), c.check);
    // Load yields records only for a Valid check; every other outcome gives zero.
    EXPECT_EQ(load(bytes), c.check == TraceContainerCheck::Valid ? 3u : 0u);
    if (c.check == TraceContainerCheck::TooSmall) {
      // The section reader never reads a table that is not all there.
      std::string ansi;
      // A container of at most 136 bytes must also stop the section reader before it touches the
      // table.
      EXPECT_EQ(inflateTraceSection(bytes.data(), bytes.size(), ansi),
                TraceSectionRead::SectionOutsideContainer);
    }
  }
}

// Containers whose digest matches but whose record section is unusable give no records.
TEST_F(TraceDatabaseLoad, DigestedButUnreadableSectionsGiveAnEmptyDatabase) {
  // These are read from the unchanged container before the loop. The lambdas capture them by
  // reference to aim at section 5's stream and its true inflated size.
  const Bytes good = buildTraceContainer(kThreeRecords, 3);
  const uint32_t offset = le32(good, entry(5, 0));
  const uint32_t inflated = le32(good, entry(5, 2));
  // Every change is followed by redigest, so verification passes and only the section reader can
  // reject the container.
  const struct {
    const char* name;
    std::function<void(Bytes&)> change;
    TraceSectionRead read;
  } cases[] = {
      {"section data cut short", [](Bytes& b) { b.resize(b.size() - 10); },
       TraceSectionRead::SectionOutsideContainer},
      {"offset past the end", [](Bytes& b) { putLe32(b, entry(5, 0), uint32_t(b.size() + 1)); },
       TraceSectionRead::SectionOutsideContainer},
      {"compressed size wraps", [](Bytes& b) { putLe32(b, entry(5, 1), 0xFFFFFFFFu); },
       TraceSectionRead::SectionOutsideContainer},
      {"damaged stream", [&](Bytes& b) { b[offset + 2] ^= 0xFF; b[offset + 3] ^= 0xFF; },
       TraceSectionRead::InflateFailed},
      {"declared size too small", [&](Bytes& b) { putLe32(b, entry(5, 2), inflated - 1); },
       TraceSectionRead::InflateFailed},
      {"declared size too large", [&](Bytes& b) { putLe32(b, entry(5, 2), inflated + 100); },
       TraceSectionRead::ShortInflate},
      {"declared size beyond the bound", [](Bytes& b) { putLe32(b, entry(5, 2), 0x7FFFFFFFu); },
       TraceSectionRead::TooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = good;
    c.change(bytes);
    // Even "section data cut short" verifies here, because the digest is recomputed over the
    // shorter bytes.
    redigest(bytes);
    ASSERT_EQ(checkTraceContainer(bytes.data(), bytes.size()), TraceContainerCheck::Valid);
    // Seeding the output with text shows that the reader empties it on every failure rather than
    // leaving the old contents.
    std::string ansi = "stale";
    EXPECT_EQ(inflateTraceSection(bytes.data(), bytes.size(), ansi), c.read);
    EXPECT_TRUE(ansi.empty());
    EXPECT_EQ(load(bytes), 0u);
  }
}

// Counting and splitting must agree on every case, so both are checked against the same expected
// records.
TEST(TraceLines, CountingAndSplittingFollowOneRule) {
  // 260 units is one past the longest kept line; the 259-unit case marks the other side of the
  // bound.
  const std::u16string overlong(260, u'x');
  const struct {
    const char* name;
    std::u16string text;
    std::vector<std::u16string> records;
  } cases[] = {
      {"CR LF lines and the final NUL", std::u16string(u"6|a|x\r\n7|b|y\r\n\0", 15), {u"6|a|x", u"7|b|y"}},
      // A lone LF or CR ends a line; the records after it are kept.
      {"lone LF", u"6|a|x\n6|b|y\r\n6|c|z\r\n", {u"6|a|x", u"6|b|y", u"6|c|z"}},
      {"lone CR", u"6|a|x\r6|b|y\r\n6|c|z\r\n", {u"6|a|x", u"6|b|y", u"6|c|z"}},
      {"blank lines", u"\r\n\r\n6|a|x\r\n\r\n\n\r6|b|y\r\n", {u"6|a|x", u"6|b|y"}},
      {"unterminated last line", u"6|a|x\r\n6|b|y", {u"6|a|x"}},
      {"overlong line dropped whole", u"6|a|x\r\n" + overlong + u"\r\n6|b|y\r\n", {u"6|a|x", u"6|b|y"}},
      {"259 units kept", std::u16string(259, u'y') + u"\r\n", {std::u16string(259, u'y')}},
      {"nothing", u"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::u16string> texts;
    for (const TraceRecord& record : splitTraceLines(c.text)) texts.emplace_back(record.text());
    EXPECT_EQ(texts, c.records);
    EXPECT_EQ(countTraceLines(c.text), c.records.size());
  }
}

TEST_F(TraceDatabaseLoad, LoneLineBreaksInAContainerKeepEveryRecord) {
  // Lone LF, lone CR and CR LF all appear in one container. The last record ends in an empty value
  // name and keeps its trailing bar.
  Bytes bytes = buildTraceContainer("6|a|x\n6|b|y\r6|c|z\r\n7|d|HKEY_USERS|\\k|\r\n", 4);
  ASSERT_EQ(load(bytes), 4u);
  EXPECT_EQ(texts().back(), u"7|d|HKEY_USERS|\\k|");
}

// The record bound: exactly as many records as the bound load, one more and the database
// is empty (not cut short), whatever the lines' length; short records keep their text.
TEST_F(TraceDatabaseLoad, LoadsUpToTheRecordBoundAndNothingPastIt) {
  // Every line is short, so only the number of records, not their size, can hit the bound.
  std::string lines;
  for (size_t i = 0; i < kTraceRecordMax; ++i) lines += "6|a|b\r\n";
  ASSERT_EQ(load(buildTraceContainer(lines, uint32_t(kTraceRecordMax))), kTraceRecordMax);
  EXPECT_TRUE(database.loadedWhole());
  EXPECT_EQ(database.record(kTraceRecordMax - 1).text(), u"6|a|b");
  lines += "6|a|b\r\n";
  // One record past the bound empties the database instead of keeping the first kTraceRecordMax,
  // and loadedWhole reports this.
  EXPECT_EQ(load(buildTraceContainer(lines, uint32_t(kTraceRecordMax + 1))), 0u);
  EXPECT_FALSE(database.loadedWhole());
}

TEST_F(TraceDatabaseLoad, TextIsConvertedFromTheAnsiCodePage) {
  // The expected text goes through the same ansiToUtf16, so the test holds under whatever ANSI
  // code page the machine uses.
  Bytes bytes = buildTraceContainer("6|Caf\xE9\x80|C:\\x\r\n", 1);
  ASSERT_EQ(load(bytes), 1u);
  EXPECT_EQ(database.record(0).text(), ansiToUtf16("6|Caf\xE9\x80|C:\\x"));
  // traceName gives the second bar-separated field, converted the same way.
  EXPECT_EQ(traceName(database.record(0)), ansiToUtf16("Caf\xE9\x80"));
}

TEST_F(TraceDatabaseLoad, ReloadReplacesTheTokenTableIsAlwaysBuiltAndReleaseEmpties) {
  // Set before loading, so the token table has a temp folder to hold.
  environment.temp = u"C:\\tmp\\";
  ASSERT_EQ(load(buildTraceContainer(kThreeRecords, 3)), 3u);
  // The second load must replace the three earlier records, not append to them.
  EXPECT_EQ(load(buildTraceContainer("6|one|C:\\x\r\n", 1)), 1u);
  EXPECT_EQ(texts(), std::vector<std::u16string>{u"6|one|C:\\x"});

  Bytes broken = buildTraceContainer(kThreeRecords, 3);
  // Byte 140 lies in section 0's data, inside the digested range, so verification fails and no
  // records load.
  broken[140] ^= 1;
  EXPECT_EQ(load(broken), 0u);
  EXPECT_EQ(database.recordCount(), 0u);
  std::u16string folder;
  // The token table still answers after a failed load, so it is built whether or not the records
  // load.
  EXPECT_EQ(database.tokens().lookup(u"temp", folder), 6u);

  // release clears both the records and the token entries.
  database.release();
  EXPECT_EQ(database.recordCount(), 0u);
  EXPECT_TRUE(database.tokens().entries().empty());
}

TEST(TraceContainerBuild, SameLinesGiveTheSameBytes) {
  // Building is deterministic: the same lines give identical bytes, and different lines give
  // different ones.
  EXPECT_EQ(buildTraceContainer(kThreeRecords, 3), buildTraceContainer(kThreeRecords, 3));
  EXPECT_NE(buildTraceContainer(kThreeRecords, 3), buildTraceContainer("6|a|b\r\n", 1));
}

}  // namespace
}  // namespace vorunda
