// The feed formats line by line: what each line of .hdb, .hsb, .mdb, plain, CSV and TSV
// input becomes, how lines are split, and what export writes.
#include <gtest/gtest.h>

#include <sstream>

#include "server/signature_feeds.h"

namespace vorunda::server {
namespace {

// Lower-case hex of 32 characters, the MD5 length. The reader hands digests back in lower case, so
// every expected row is written with these lower-case forms, even when the line gave upper case.
const std::string kMd5 = "0123456789abcdef0123456789abcdef";
const std::string kMd5Upper = "0123456789ABCDEF0123456789ABCDEF";
// 40 characters is the SHA-1 length, which the reader turns into a Sig8 row in every format that
// reads it.
const std::string kSha1 = "0123456789abcdef0123456789abcdef01234567";
// Two MD5s side by side make 64 characters, the SHA-256 length. Every format skips such a line
// rather than calling it bad.
const std::string kSha256 = kMd5 + kMd5;
// The reader knows these two digests as the digests of an empty file. A line with one is skipped
// when its size is 0 or *, and is bad with any other size.
const std::string kEmptyMd5 = "d41d8cd98f00b204e9800998ecf8427e";
const std::string kEmptySha1 = "da39a3ee5e6b4b0d3255bfef95601890afd80709";

// One table row: the line is fed to a fresh reader of the given format, and this is what must come
// back. For Skipped and Bad the message is only searched for as a substring, so an empty message
// in the table matches any message.
struct LineCase {
  FeedFormat format;
  std::string line;
  FeedLineKind kind;
  std::vector<SignatureRow> rows;  // for Signatures
  std::string message;             // part of the message for Skipped and Bad
};

// Flattens rows to name/kind/digest, each followed by a space. Two row lists then compare in order
// with one EXPECT_EQ, and a mismatch prints both sides readably.
std::string describe(const std::vector<SignatureRow>& rows) {
  std::string out;
  for (const SignatureRow& r : rows) out += r.name + "/" + digestKindText(r.kind) + "/" + r.digest + " ";
  return out;
}

// Each case gets its own reader, so no case depends on an earlier line. Csv is not in this table
// because its columns only exist after a header line has been read.
TEST(FeedReading, EachFormatsLines) {
  using K = FeedLineKind;
  using F = FeedFormat;
  const auto sig = [](const char* name, DigestKind kind, const std::string& digest) {
    return SignatureRow{name, kind, digest};
  };
  // 256 bytes, one past the 255-byte name limit that the long-name case expects to be refused.
  const std::string longName(256, 'x');
  // The size bound is strictly below 536870912 (512 MiB): 536870911 is accepted and 536870912 is
  // skipped. Hdb and Hsb both accept either digest length and pick the kind from it. Trailing
  // fields after the name are allowed up to two, so six fields are bad. Mdb swaps size and digest,
  // and it is refused when the size slot holds a digest.
  const LineCase cases[] = {
      // ClamAV whole-file hash lists: the digest's length decides the kind.
      {F::Hdb, kMd5 + ":1234:Win.Trojan.Agent-1", K::Signatures, {sig("Win.Trojan.Agent-1", DigestKind::Sig2, kMd5)}, ""},
      {F::Hdb, kMd5Upper + ":1234:Upper", K::Signatures, {sig("Upper", DigestKind::Sig2, kMd5)}, ""},
      {F::Hdb, kSha1 + ":1234:Sha.In.Hdb", K::Signatures, {sig("Sha.In.Hdb", DigestKind::Sig8, kSha1)}, ""},
      {F::Hdb, kMd5 + ":*:Any.Size:73", K::Signatures, {sig("Any.Size", DigestKind::Sig2, kMd5)}, ""},
      {F::Hdb, kMd5 + ":10:Levels:73:255", K::Signatures, {sig("Levels", DigestKind::Sig2, kMd5)}, ""},
      {F::Hdb, kMd5 + ":10:Open.Level:73:", K::Signatures, {sig("Open.Level", DigestKind::Sig2, kMd5)}, ""},
      {F::Hdb, kMd5 + ":10:Blank name", K::Signatures, {sig("Blank name", DigestKind::Sig2, kMd5)}, ""},
      {F::Hdb, kMd5 + ":10:D\xC3\xA9mo", K::Signatures, {sig("D\xC3\xA9mo", DigestKind::Sig2, kMd5)}, ""},
      {F::Hdb, kMd5 + ":536870911:Just.Below", K::Signatures, {sig("Just.Below", DigestKind::Sig2, kMd5)}, ""},
      {F::Hdb, kMd5 + ":536870912:Too.Large", K::Skipped, {}, "512 MiB"},
      {F::Hdb, kSha256 + ":10:Sha256", K::Skipped, {}, "SHA-256"},
      {F::Hdb, kEmptyMd5 + ":0:Empty", K::Skipped, {}, "empty file"},
      {F::Hdb, kEmptyMd5 + ":*:Empty:73", K::Skipped, {}, "empty file"},
      {F::Hdb, kEmptyMd5 + ":7:Empty", K::Bad, {}, "empty file with size 7"},
      {F::Hdb, kMd5 + ":0:Zero", K::Bad, {}, "size 0"},
      {F::Hdb, kMd5 + ":12a:Size", K::Bad, {}, "neither a number nor *"},
      {F::Hdb, kMd5 + ":-1:Size", K::Bad, {}, "neither a number nor *"},
      {F::Hdb, kMd5 + "::Size", K::Bad, {}, "neither a number nor *"},
      {F::Hdb, kMd5 + ":10", K::Bad, {}, "expected DIGEST:SIZE:NAME"},
      {F::Hdb, kMd5 + ":10:a:1:2:3", K::Bad, {}, "expected DIGEST:SIZE:NAME"},
      {F::Hdb, kMd5 + ":10:Te:st", K::Bad, {}, "may not contain ':'"},
      {F::Hdb, kMd5.substr(1) + ":10:Short", K::Bad, {}, "is not an MD5"},
      {F::Hdb, "g" + kMd5.substr(1) + ":10:NotHex", K::Bad, {}, "is not an MD5"},
      {F::Hdb, kMd5 + ":10:", K::Bad, {}, "empty malware name"},
      {F::Hdb, kMd5 + ":10:Bell\x07", K::Bad, {}, "Bell\\x07"},
      {F::Hdb, kMd5 + ":10:" + longName, K::Bad, {}, "longer than 255"},
      {F::Hdb, kMd5 + ":10:\xFF\xFE", K::Bad, {}, "printable text"},
      {F::Hdb, "# a comment", K::Nothing, {}, ""},
      {F::Hdb, "   ", K::Nothing, {}, ""},
      {F::Hsb, kSha1 + ":99:Win.Trojan.Sha", K::Signatures, {sig("Win.Trojan.Sha", DigestKind::Sig8, kSha1)}, ""},
      {F::Hsb, kMd5 + ":99:Md5.In.Hsb", K::Signatures, {sig("Md5.In.Hsb", DigestKind::Sig2, kMd5)}, ""},
      {F::Hsb, kSha256 + ":99:Win.Sha256", K::Skipped, {}, "SHA-256"},
      {F::Hsb, kEmptySha1 + ":0:Empty", K::Skipped, {}, "empty file"},
      // Sections: size first, only the MD5 is a sig1.
      {F::Mdb, "4096:" + kMd5 + ":Win.Section", K::Signatures, {sig("Win.Section", DigestKind::Sig1, kMd5)}, ""},
      {F::Mdb, "*:" + kMd5Upper + ":Any.Section:73", K::Signatures, {sig("Any.Section", DigestKind::Sig1, kMd5)}, ""},
      {F::Mdb, "0:" + kMd5 + ":No.Data", K::Skipped, {}, "without raw data"},
      {F::Mdb, "4096:" + kEmptyMd5 + ":No.Data", K::Skipped, {}, "without raw data"},
      {F::Mdb, "4096:" + kSha1 + ":Section.Sha1", K::Skipped, {}, "only the section's MD5"},
      {F::Mdb, "536870912:" + kMd5 + ":Huge.Section", K::Skipped, {}, "512 MiB"},
      {F::Mdb, kMd5 + ":4096:Swapped", K::Bad, {}, "neither a number nor *"},
      {F::Mdb, "4096:" + kMd5, K::Bad, {}, "expected SIZE:DIGEST:NAME"},
      // Plain lists: one name for all, the digest alone or as md5sum and sha1sum write it.
      {F::Plain, kMd5, K::Signatures, {sig("Feed.Name", DigestKind::Sig2, kMd5)}, ""},
      {F::Plain, "  " + kSha1 + "  ", K::Signatures, {sig("Feed.Name", DigestKind::Sig8, kSha1)}, ""},
      {F::Plain, kMd5Upper + "  sample.exe", K::Signatures, {sig("Feed.Name", DigestKind::Sig2, kMd5)}, ""},
      {F::Plain, kSha1 + " *sample.exe", K::Signatures, {sig("Feed.Name", DigestKind::Sig8, kSha1)}, ""},
      {F::Plain, "\\" + kMd5 + "  odd\\nname", K::Signatures, {sig("Feed.Name", DigestKind::Sig2, kMd5)}, ""},
      {F::Plain, kSha256, K::Skipped, {}, "SHA-256"},
      {F::Plain, kEmptyMd5, K::Skipped, {}, "empty file"},
      {F::Plain, kMd5 + "\t" + kMd5, K::Bad, {}, "is not an MD5 or SHA-1"},
      {F::Plain, "not a digest", K::Bad, {}, "\"not\" is not"},
      // The signature tool's lines.
      {F::Tsv, kMd5 + "\t" + kMd5 + "\t" + kMd5 + "\t" + kSha1 + "\tc:\\a.exe", K::Signatures,
       {sig("Feed.Name", DigestKind::Sig1, kMd5), sig("Feed.Name", DigestKind::Sig2, kMd5),
        sig("Feed.Name", DigestKind::Sig3, kMd5), sig("Feed.Name", DigestKind::Sig8, kSha1)},
       ""},
      {F::Tsv, "\t" + kMd5 + "\t\t" + kSha1 + "\tc:\\data.bin", K::Signatures,
       {sig("Feed.Name", DigestKind::Sig2, kMd5), sig("Feed.Name", DigestKind::Sig8, kSha1)}, ""},
      {F::Tsv, "\t" + kEmptyMd5 + "\t\t" + kEmptySha1 + "\tc:\\empty", K::Skipped, {}, "empty file"},
      {F::Tsv, "\t" + kMd5 + "\t\t" + kMd5 + "\tc:\\x", K::Bad, {}, "sig8"},
      {F::Tsv, kMd5 + "\t" + kMd5, K::Bad, {}, "tab-separated"},
  };
  // Every case runs to the end even after a failure, because EXPECT is used and each message
  // carries the format and line.
  for (const LineCase& c : cases) {
    // Formats whose lines carry their own name get an empty name; the others get Feed.Name, which
    // every expected row in those formats carries. The table therefore depends on feedCarriesNames
    // answering no for Plain and Tsv.
    FeedReader reader(c.format, feedCarriesNames(c.format) ? "" : "Feed.Name");
    const FeedLine got = reader.read(c.line);
    const std::string where = std::string(feedFormatText(c.format)) + " line \"" + c.line + "\"";
    // The reader's own message is printed so a wrong kind shows why the line was judged as it was.
    EXPECT_EQ(got.kind, c.kind) << where << ": " << got.message;
    // Rows are compared only for Signatures. Any other kind must bring no rows and a message
    // holding the expected fragment.
    if (c.kind == K::Signatures) {
      EXPECT_EQ(describe(got.rows), describe(c.rows)) << where;
    } else {
      EXPECT_TRUE(got.rows.empty()) << where;
      EXPECT_NE(got.message.find(c.message), std::string::npos) << where << ": " << got.message;
    }
  }
}

// Plain and Tsv lines have no name of their own, so the name given to the reader must itself pass
// the name rules. An empty name and one with a control character both make an otherwise good line
// Bad.
TEST(FeedReading, FormatsWithoutNamesNeedAValidOne) {
  for (const auto& [format, line] : {std::pair{FeedFormat::Plain, kMd5},
                                     std::pair{FeedFormat::Tsv, "\t" + kMd5 + "\t\t" + kSha1 + "\tc:\\a.exe"}}) {
    // Each const char* in the braced list becomes a std::string here, so the empty name is a real
    // empty string rather than a null pointer.
    for (const std::string name : {"", "Bell\x07"}) {
      const FeedLine got = FeedReader(format, name).read(line);
      EXPECT_EQ(got.kind, FeedLineKind::Bad) << feedFormatText(format) << " \"" << name << "\"";
      EXPECT_TRUE(got.rows.empty());
    }
    // The same line with a valid name reads as Signatures. That shows the Bad results above come
    // from the name alone, not the line.
    EXPECT_EQ(FeedReader(format, "Good.Name").read(line).kind, FeedLineKind::Signatures) << feedFormatText(format);
  }
}

struct CsvCase {
  const char* title;
  std::string text;   // header and rows, LF-separated
  std::string name;   // --name
  std::string rows;   // what the good rows give, as describe() writes them
  std::vector<std::pair<size_t, FeedLineKind>> reports;  // (line, kind) of every reported line
};

TEST(FeedReading, CsvColumnsComeFromTheHeader) {
  using K = FeedLineKind;
  const CsvCase cases[] = {
      {"named digest columns in any order and case",
       "SHA1,Name,md5,size\n" + kSha1 + ",Win.A," + kMd5 + ",10\n," + "Win.B," + kMd5Upper + ",\n", "",
       "Win.A/sig8/" + kSha1 + " Win.A/sig2/" + kMd5 + " Win.B/sig2/" + kMd5 + " ", {}},
      {"the store's own kinds, quoted names with commas and quotes",
       "name,sig1,sig2,sig3,sig8\n\"Win.\"\"Quoted\"\", one\"," + kMd5 + ",,," + "\n \"Blank.Around\" ,,,," + kSha1 +
           "\n",
       "", "Win.\"Quoted\", one/sig1/" + kMd5 + " Blank.Around/sig8/" + kSha1 + " ", {}},
      {"one name for a file without a name column", "md5_hash,sha256_hash\n" + kMd5 + "," + kSha256 + "\n," + kSha256 + "\n",
       "Given.Name", "Given.Name/sig2/" + kMd5 + " ", {{3, K::Skipped}}},
      {"comments before the header, and bad rows that do not stop the rest",
       "# exported list\nmalware,md5\nWin.Good," + kMd5 + "\nWin.Bad,xyz\nWin.Short\n\"Win.Open," + kMd5 + "\nWin.Trail\"x," +
           kMd5 + "\nWin.None,\n,\"" + kMd5 + "\"\nWin.Empty," + kEmptyMd5 + "\n",
       "", "Win.Good/sig2/" + kMd5 + " ",
       {{4, K::Bad}, {5, K::Bad}, {6, K::Bad}, {7, K::Bad}, {8, K::Bad}, {9, K::Bad}, {10, K::Skipped}}},
      {"no digest column", "name,sha256\nWin.A," + kSha256 + "\n", "", "", {{1, K::Fatal}}},
      {"no name column and no --name", "md5\n" + kMd5 + "\n", "", "", {{1, K::Fatal}}},
      {"a name column and --name", "name,md5\nWin.A," + kMd5 + "\n", "Given.Name", "", {{1, K::Fatal}}},
      {"two name columns", "name,malware,md5\n", "", "", {{1, K::Fatal}}},
      {"two MD5 columns", "md5,sig2,name\n", "", "", {{1, K::Fatal}}},
  };
  // Drives the reader as an import would: FeedLines numbers each line, and one reader, which keeps
  // the header it has seen, turns each line into rows or a report. A Fatal stops the file.
  for (const CsvCase& c : cases) {
    FeedReader reader(FeedFormat::Csv, c.name);
    std::vector<SignatureRow> rows;
    std::vector<std::pair<size_t, FeedLineKind>> reports;
    std::istringstream in(c.text);
    FeedLines lines(in);
    std::string line;
    size_t number = 0;
    bool tooLong = false;
    // tooLong is not checked here, since no CSV case has a line near kMaxFeedLineBytes.
    while (lines.next(line, number, tooLong)) {
      FeedLine got = reader.read(line);
      if (got.kind == K::Signatures) rows.insert(rows.end(), got.rows.begin(), got.rows.end());
      // Nothing covers comments, blank lines and an accepted header, so the header shows up in the
      // reports only when it is Fatal.
      if (got.kind != K::Signatures && got.kind != K::Nothing) reports.emplace_back(number, got.kind);
      if (got.kind == K::Fatal) break;
    }
    EXPECT_EQ(describe(rows), c.rows) << c.title;
    EXPECT_EQ(reports, c.reports) << c.title;
  }
}

TEST(FeedReading, LinesEndWithLfOrCrLfAndHugeLinesAreNotKept) {
  // Exactly kMaxFeedLineBytes is still kept whole; one byte more comes back as empty text with
  // tooLong set.
  const std::string atLimit(kMaxFeedLineBytes, 'a');
  const std::string pastLimit(kMaxFeedLineBytes + 1, 'b');
  // Four times the limit checks that an overlong line is consumed to its end. The next line must
  // still start at "lone" and still be numbered 7.
  const std::string huge(4 * kMaxFeedLineBytes, 'c');
  std::istringstream in("\xEF\xBB\xBF" "first\r\n\xEF\xBB\xBF" "second\n\r\n" + atLimit + "\r\n" + pastLimit + "\n" + huge +
                        "\r\nlone\rcr\nlast");
  FeedLines lines(in);
  struct Seen {
    std::string text;
    size_t number;
    bool tooLong;
    // All three fields take part, so a wrong number or flag fails even when the text matches.
    bool operator==(const Seen& o) const { return text == o.text && number == o.number && tooLong == o.tooLong; }
  };
  std::vector<Seen> seen;
  std::string line;
  size_t number = 0;
  bool tooLong = false;
  while (lines.next(line, number, tooLong)) seen.push_back({line, number, tooLong});
  // The mark is dropped before the first line only; a CR inside a line stays.
  const std::vector<Seen> expected = {{"first", 1, false},      {"\xEF\xBB\xBF" "second", 2, false},
                                      {"", 3, false},           {atLimit, 4, false},
                                      {"", 5, true},            {"", 6, true},
                                      {"lone\rcr", 7, false},   {"last", 8, false}};
  // The size is asserted first so the loop below never indexes past the shorter vector.
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    // A length mismatch names a kept or truncated long line without printing kilobytes of repeated
    // letters.
    EXPECT_EQ(seen[i].text.size(), expected[i].text.size()) << "line " << i + 1;
    EXPECT_TRUE(seen[i] == expected[i]) << "line " << i + 1;
  }
}

TEST(FeedReading, FormatsByNameAndExtension) {
  // The extension decides, without regard to case, as Daily.HSB shows. .md5 and .sha1 both mean
  // Plain. Anything else falls back to Tsv: "-", a path with no extension, and a directory that
  // merely has an extension.
  const std::pair<const char*, FeedFormat> byPath[] = {
      {"main.hdb", FeedFormat::Hdb},     {"/x/Daily.HSB", FeedFormat::Hsb}, {"a.b/sections.mdb", FeedFormat::Mdb},
      {"iocs.csv", FeedFormat::Csv},     {"list.md5", FeedFormat::Plain},   {"list.sha1", FeedFormat::Plain},
      {"sigs.tsv", FeedFormat::Tsv},     {"sigs.txt", FeedFormat::Tsv},     {"-", FeedFormat::Tsv},
      {"dir.hdb/file", FeedFormat::Tsv}, {"noextension", FeedFormat::Tsv}};
  for (const auto& [path, format] : byPath) EXPECT_EQ(feedFormatOfPath(path), format) << path;
  // Each format's text name parses back to the same format. Parsing is exact: "HDB" and the
  // extension "md5" are not format names.
  for (FeedFormat f : {FeedFormat::Tsv, FeedFormat::Hdb, FeedFormat::Hsb, FeedFormat::Mdb, FeedFormat::Plain,
                       FeedFormat::Csv}) {
    FeedFormat back;
    ASSERT_TRUE(feedFormatFromText(feedFormatText(f), back));
    EXPECT_EQ(back, f);
  }
  FeedFormat unused;
  EXPECT_FALSE(feedFormatFromText("HDB", unused));
  EXPECT_FALSE(feedFormatFromText("md5", unused));
}

TEST(FeedWriting, ExportedLinesReadBackAsTheSameRow) {
  const SignatureRow rows[] = {{"Win.Trojan.A", DigestKind::Sig2, kMd5},
                               {"Win.Trojan.A", DigestKind::Sig8, kSha1},
                               {"Win.Section", DigestKind::Sig1, kMd5},
                               {"Win.Part", DigestKind::Sig3, kMd5},
                               {"Name, with \"quotes\"", DigestKind::Sig2, kMd5},
                               {"#Hash.First", DigestKind::Sig8, kSha1},
                               {"D\xC3\xA9mo", DigestKind::Sig1, kMd5}};
  // Counts the rows actually written, so the loop cannot pass by refusing every row.
  size_t written = 0;
  for (FeedFormat format : {FeedFormat::Hdb, FeedFormat::Hsb, FeedFormat::Mdb, FeedFormat::Plain, FeedFormat::Csv}) {
    for (const SignatureRow& row : rows) {
      std::string line, why;
      // No format writes every kind: feedWrites says which kinds it takes, and feedLine must
      // refuse the rest.
      if (!feedWrites(format, row.kind)) {
        EXPECT_FALSE(feedLine(format, row, line, why)) << feedFormatText(format) << " " << row.name;
        continue;
      }
      ASSERT_TRUE(feedLine(format, row, line, why)) << feedFormatText(format) << " " << row.name << ": " << why;
      ++written;
      // A Plain line holds no name, so the reader is given the row's own name to get it back. The
      // other formats read the name from the line.
      FeedReader reader(format, format == FeedFormat::Plain ? row.name : "");
      // A Csv reader needs its header first. The store's own column names make the header read as
      // Nothing, in the same order feedLine writes its cells.
      if (format == FeedFormat::Csv) {
        ASSERT_EQ(reader.read("name,sig1,sig2,sig3,sig8").kind, FeedLineKind::Nothing);
      }
      // Only Csv has a header to write before its lines.
      ASSERT_EQ(feedHeader(format).empty(), format != FeedFormat::Csv);
      // The written line goes back through FeedLines, so its ending must be one FeedLines strips,
      // and it must make exactly one line.
      std::istringstream in(line);
      FeedLines lines(in);
      std::string read;
      size_t number;
      bool tooLong;
      ASSERT_TRUE(lines.next(read, number, tooLong));
      const FeedLine back = reader.read(read);
      ASSERT_EQ(back.kind, FeedLineKind::Signatures) << line << back.message;
      EXPECT_EQ(describe(back.rows), describe({row})) << line;
      EXPECT_FALSE(lines.next(read, number, tooLong)) << "one line: " << line;
    }
  }
  // One term per format in loop order: two rows each for Hdb, Hsb and Mdb, four for Plain, and all
  // seven for Csv.
  EXPECT_EQ(written, 2u + 2u + 2u + 4u + 7u);
  // A ClamAV name field ends at a colon: such a name is refused, never cut.
  std::string line, why;
  EXPECT_FALSE(feedLine(FeedFormat::Hdb, {"Trojan:Win32/X", DigestKind::Sig2, kMd5}, line, why));
  EXPECT_NE(why.find("':'"), std::string::npos) << why;
  // Csv has no such restriction, so the same name exports there.
  EXPECT_TRUE(feedLine(FeedFormat::Csv, {"Trojan:Win32/X", DigestKind::Sig2, kMd5}, line, why));
  // The size the store does not keep is the wildcard, with the level that allows it.
  ASSERT_TRUE(feedLine(FeedFormat::Mdb, rows[2], line, why));
  // The exact bytes, trailing newline included, are pinned. Mdb puts the size before the digest
  // and Hdb after it, the same orders the reader requires.
  EXPECT_EQ(line, "*:" + kMd5 + ":Win.Section:73\n");
  ASSERT_TRUE(feedLine(FeedFormat::Hdb, rows[0], line, why));
  EXPECT_EQ(line, kMd5 + ":*:Win.Trojan.A:73\n");
}

}  // namespace
}  // namespace vorunda::server
