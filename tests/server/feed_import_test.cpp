// Feeds in and out of both stores: a table of .hdb, .hsb, .mdb, plain and CSV files
// (good, malformed and duplicate lines, CR LF, a byte-order mark, huge lines), imports run
// twice, import -> export -> import round trips, ClamAV's own sigtool lines found by a
// lookup of the file, ClamAV loading what export writes, and the command line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

#include "scan/file_signatures.h"
#include "server/feed_transfer.h"
#include "store_fixture.h"

namespace vorunda::server {
namespace {

using testing::FreshStore;
using testing::StoreKind;
using testing::TempDir;
using testing::fakeDigest;

// One signature as listed or expected, with its kind as digestKindText writes it. operator==
// compares name, kind and digest in that order. The tables list their rows in that same order, for
// example std::min(m1, m2) before std::max(m1, m2), because listing's vector is compared with them
// element by element.
struct Row {
  std::string name, kind, digest;
  bool operator<(const Row& o) const { return std::tie(name, kind, digest) < std::tie(o.name, o.kind, o.digest); }
  bool operator==(const Row& o) const { return std::tie(name, kind, digest) == std::tie(o.name, o.kind, o.digest); }
};

// Lets gtest print a Row as name/kind/digest in failure messages instead of as raw bytes.
void PrintTo(const Row& r, std::ostream* out) { *out << r.name << "/" << r.kind << "/" << r.digest; }

// Every signature of names beginning with `prefix` (all when empty), in the store's order.
std::vector<Row> listing(SignatureStore& store, const std::string& prefix = "") {
  std::vector<Row> rows;
  std::string error;
  // The store is asked for every row with an empty first argument and the prefix is applied here,
  // so an empty prefix keeps all rows. The "F." and "R." prefixes used below keep out the
  // demonstration set that fresh stores hold. A failed listing is marked with EXPECT_TRUE, and the
  // rows gathered so far are still returned.
  EXPECT_TRUE(store.listSignatures(
      "",
      [&](const SignatureRow& r) {
        if (r.name.compare(0, prefix.size(), prefix) == 0) rows.push_back({r.name, digestKindText(r.kind), r.digest});
      },
      error))
      << error;
  return rows;
}

// The line numbers that reports name ("label:N: ...").
std::vector<size_t> reportedLines(const std::vector<std::string>& reports) {
  std::vector<size_t> lines;
  for (const std::string& r : reports) {
    // Takes the number after the first colon: for "feed:3: expected DIGEST:SIZE:NAME", std::stoul
    // reads 3 and stops at the next colon. A report with no colon adds nothing. Text after the
    // colon must begin with digits, after any spaces, or std::stoul throws; so "feed: 50 more
    // lines not shown" would give 50.
    const size_t colon = r.find(':');
    if (colon != std::string::npos) lines.push_back(std::stoul(r.substr(colon + 1)));
  }
  return lines;
}

// Everything one importFeed call gives back: its return value, its counts, every message passed to
// the report callback in order, and the error text of a failed import.
struct Imported {
  bool ok = false;
  FeedImportResult result;
  std::vector<std::string> reports;
  std::string error;
};

Imported import(SignatureStore& store, const std::string& text, FeedFormat format, const std::string& name = "",
                bool strict = false) {
  Imported out;
  std::istringstream in(text);
  FeedImportOptions options;
  // The label "feed" begins every report and error ("feed:3: ..."), which the tables match
  // against. An empty name leaves the names to the lines themselves, while plain lists need one.
  options.format = format;
  options.name = name;
  options.strict = strict;
  out.ok = importFeed(store, in, "feed", options, [&](const std::string& m) { out.reports.push_back(m); }, out.result,
                      out.error);
  return out;
}

std::string exported(SignatureStore& store, FeedFormat format, const std::string& name = "") {
  std::ostringstream out;
  FeedExportResult result;
  std::string error;
  // An empty name exports every name, and there is no report callback. A failed export is marked,
  // but whatever was written is still returned.
  EXPECT_TRUE(exportFeed(store, format, name, out, nullptr, result, error)) << error;
  return out.str();
}

// The second argument is the digest length in characters: 32 is used as MD5 and 40 as SHA-1. The
// 64-character kSha256 is a line that the hdb and hsb tables count as skipped rather than bad.
const std::string m1 = fakeDigest(101, 32), m2 = fakeDigest(102, 32), m3 = fakeDigest(103, 32);
const std::string s1 = fakeDigest(201, 40), s2 = fakeDigest(202, 40);
const std::string kSha256 = fakeDigest(301, 64);
const std::string kHugeLine = std::string(1 << 20, 'Z');
// The UTF-8 byte-order mark. The tables put it before the first line, and that line must still be
// read and imported.
const std::string kBom = "\xEF\xBB\xBF";

// Upper-cases a hex digest so the hdb case can show that a digest differing only in case is a
// duplicate: its line is neither reported nor listed. The cast to unsigned char keeps std::toupper
// defined for bytes above 0x7F.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// One case of the import table. bad and skipped are the expected badLines and skippedLines.
// reported holds the line numbers of the non-fatal reports, and error need only be part of the
// failure text.
struct FeedCase {
  const char* title;
  FeedFormat format;
  std::string name;  // --name
  std::string text;
  bool strict = false;
  bool ok = true;
  std::vector<Row> rows;                    // every signature of names beginning with "F." afterwards
  std::vector<size_t> reported;             // line numbers of the bad and skipped lines
  size_t bad = 0, skipped = 0;
  std::string error;                        // part of the error when not ok
};

// Each TEST_P runs once per store kind, so the SQLite and Postgres stores must give the same
// counts and listings.
class FeedsWithStore : public ::testing::TestWithParam<StoreKind> {};

// Each instance is named after storeKindName of its store kind.
INSTANTIATE_TEST_SUITE_P(BothKinds, FeedsWithStore, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const auto& info) { return std::string(testing::storeKindName(info.param)); });

TEST_P(FeedsWithStore, ImportsATableOfFeedsOnceHoweverOftenTheyRun) {
  const FeedCase cases[] = {
      {"hdb: BOM, CR LF, duplicates in either case, one digest under two names, a huge line",
       FeedFormat::Hdb, "",
       kBom + m1 + ":100:F.Alpha\r\n" + m2 + ":200:F.Alpha\r\n" + upper(m1) + ":100:F.Alpha\r\n" + m1 +
           ":100:F.Beta\r\n" + kHugeLine + "\r\n" + m3 + ":x:F.Gamma\r\n" + kSha256 + ":5:F.Delta\r\n" + s1 +
           ":300:F.Alpha\r\n",
       false, true,
       {{"F.Alpha", "sig2", std::min(m1, m2)}, {"F.Alpha", "sig2", std::max(m1, m2)}, {"F.Alpha", "sig8", s1},
        {"F.Beta", "sig2", m1}},
       {5, 6, 7}, 2, 1, ""},
      {"hsb: SHA-1 lines, a SHA-256 line skipped, a bad name", FeedFormat::Hsb, "",
       s1 + ":10:F.Sha\n" + kSha256 + ":10:F.Sha\n" + s2 + ":10:F.Bad\x01Name\n" + s1 + ":10:F.Sha\n", false, true,
       {{"F.Sha", "sig8", s1}}, {2, 3}, 1, 1, ""},
      {"mdb: sections, one without data", FeedFormat::Mdb, "",
       kBom + "4096:" + m1 + ":F.Section\n0:" + m2 + ":F.Section\n*:" + m3 + ":F.Section:73\n4096:" + m1 + "\n",
       false, true, {{"F.Section", "sig1", std::min(m1, m3)}, {"F.Section", "sig1", std::max(m1, m3)}}, {2, 4}, 1, 1,
       ""},
      {"plain: md5sum lines under one name, CR LF, duplicates, a huge line", FeedFormat::Plain, "F.Plain",
       kBom + m1 + "  a.exe\r\n" + s1 + " *b.dll\r\n" + m1 + "\r\n" + kHugeLine + "\r\n" + "xyz\r\n", false, true,
       {{"F.Plain", "sig2", m1}, {"F.Plain", "sig8", s1}}, {4, 5}, 2, 0, ""},
      {"csv: BOM, CR LF, quoted names, a duplicate row, a short row, a huge line", FeedFormat::Csv, "",
       kBom + "name,md5,sha1\r\n\"F.Csv, one\"," + m1 + "," + s1 + "\r\n\"F.Csv, one\"," + m1 + ",\r\n" + "F.Csv.Two," +
           m2 + "\r\n" + kHugeLine + "\r\nF.Csv.Three,," + s2 + "\r\n",
       false, true, {{"F.Csv, one", "sig2", m1}, {"F.Csv, one", "sig8", s1}, {"F.Csv.Three", "sig8", s2}}, {4, 5}, 2,
       0, ""},
      {"strict: the bad third line stops everything", FeedFormat::Hdb, "",
       m1 + ":1:F.Strict\n" + m2 + ":1:F.Strict\n" + m3 + ":1\n" + s1 + ":1:F.Strict\n", true, false, {}, {}, 1, 0,
       "feed:3: expected DIGEST:SIZE:NAME"},
      {"strict: skipped lines do not stop it", FeedFormat::Hsb, "", kSha256 + ":1:F.Skip\n" + s1 + ":1:F.Skip\n", true,
       true, {{"F.Skip", "sig8", s1}}, {1}, 0, 1, ""},
      {"csv without a digest column adds nothing", FeedFormat::Csv, "", "name,sha256\nF.None," + kSha256 + "\n", false,
       false, {}, {}, 0, 0, "feed:1: header names no digest column"},
      {"nothing but bad lines", FeedFormat::Hdb, "", "one\ntwo\n", false, false, {}, {1, 2}, 2, 0, "feed: no signatures"},
  };
  for (const FeedCase& c : cases) {
    FreshStore store(GetParam());
    ASSERT_TRUE(store.get()) << store.error();
    // The second run must give the same counts and the same listing. Lines already in the store
    // still count as signatures, not as bad or duplicate lines, and add no rows.
    for (int run = 1; run <= 2; ++run) {
      const Imported got = import(*store, c.text, c.format, c.name, c.strict);
      const std::string where = std::string(c.title) + ", run " + std::to_string(run);
      EXPECT_EQ(got.ok, c.ok) << where << ": " << got.error;
      EXPECT_EQ(got.result.badLines, c.bad) << where;
      EXPECT_EQ(got.result.skippedLines, c.skipped) << where;
      EXPECT_EQ(reportedLines(got.reports), c.reported) << where;
      if (!c.ok) {
        EXPECT_NE(got.error.find(c.error), std::string::npos) << where << ": " << got.error;
      }
      // A success is checked by counts of signatures and distinct names; the hdb case, for
      // example, gives 4 signatures under 2 names (F.Alpha and F.Beta).
      if (c.ok) {
        EXPECT_EQ(got.result.signatures, c.rows.size()) << where;
        std::set<std::string> names;
        for (const Row& r : c.rows) names.insert(r.name);
        EXPECT_EQ(got.result.names, names.size()) << where;
      }
      // Also runs for failed cases, where the empty expected rows show that a failed import leaves
      // no F. rows behind.
      EXPECT_EQ(listing(*store, "F."), c.rows) << where;
    }
  }
}

TEST_P(FeedsWithStore, ManyBadLinesAreCountedBeyondTheShownReports) {
  FreshStore store(GetParam());
  ASSERT_TRUE(store.get()) << store.error();
  std::string text;
  // Only kMaxFeedReports line reports are passed on, and the rest are summed in one last report.
  // So with N shown, N + 50 bad lines give N + 1 reports ending in "feed: 50 more lines not
  // shown". badLines counts all of them, and the good last line is still imported.
  for (size_t i = 0; i < kMaxFeedReports + 50; ++i) text += "bad line\n";
  text += m1 + ":1:F.After.The.Bad\n";
  const Imported got = import(*store, text, FeedFormat::Hdb);
  ASSERT_TRUE(got.ok) << got.error;
  EXPECT_EQ(got.result.badLines, kMaxFeedReports + 50);
  ASSERT_EQ(got.reports.size(), kMaxFeedReports + 1);
  EXPECT_EQ(got.reports.front(), "feed:1: expected DIGEST:SIZE:NAME");
  EXPECT_EQ(got.reports.back(), "feed: 50 more lines not shown");
  EXPECT_EQ(listing(*store, "F."), (std::vector<Row>{{"F.After.The.Bad", "sig2", m1}}));
}

TEST_P(FeedsWithStore, ExportThenImportGivesTheSameSignatures) {
  FreshStore source(GetParam());
  ASSERT_TRUE(source.get()) << source.error();
  // Beside the demonstration set (which has all four kinds): names a CSV must quote.
  ASSERT_TRUE(import(*source, "name,sig1,sig2,sig3,sig8\n\"R.Comma, \"\"quoted\"\"\"," + m1 + "," + m2 + "," + m3 + "," +
                                  s1 + "\nR.D\xC3\xA9j\xC3\xA0 vu,," + m1 + ",," + s2 + "\n",
                     FeedFormat::Csv)
                  .ok);
  // The CSV rows give R.Comma all four kinds and give the second name only sig2 and sig8. Their
  // names hold a doubled quote, a comma, a space and non-ASCII bytes. This mdb line adds a sig1
  // row under R.Section.
  ASSERT_TRUE(import(*source, "4096:" + m3 + ":R.Section\n", FeedFormat::Mdb).ok);
  const std::vector<Row> all = listing(*source);
  // Keeps, in listed order, the rows whose kind is in kinds, so each format is compared only on
  // the kinds it carries.
  auto ofKinds = [](const std::vector<Row>& rows, std::set<std::string> kinds) {
    std::vector<Row> out;
    for (const Row& r : rows)
      if (kinds.count(r.kind)) out.push_back(r);
    return out;
  };
  // Plain is left out here because it needs a name; it is checked below.
  const std::pair<FeedFormat, std::set<std::string>> formats[] = {{FeedFormat::Hdb, {"sig2"}},
                                                                   {FeedFormat::Hsb, {"sig8"}},
                                                                   {FeedFormat::Mdb, {"sig1"}},
                                                                   {FeedFormat::Csv, {"sig1", "sig2", "sig3", "sig8"}}};
  // Each format is exported from the source, imported into a fresh store and exported again. The
  // import must have no bad or skipped lines, and the target must list the same rows of the
  // format's kinds. The second export must equal the first byte for byte, so export order depends
  // only on the rows.
  for (const auto& [format, kinds] : formats) {
    const std::string feed = exported(*source, format);
    FreshStore target(GetParam());
    ASSERT_TRUE(target.get()) << target.error();
    const Imported got = import(*target, feed, format);
    ASSERT_TRUE(got.ok) << feedFormatText(format) << ": " << got.error;
    EXPECT_EQ(got.result.badLines + got.result.skippedLines, 0u) << feedFormatText(format);
    EXPECT_EQ(ofKinds(listing(*target), kinds), ofKinds(all, kinds)) << feedFormatText(format) << "\n" << feed;
    EXPECT_EQ(exported(*target, format), feed) << feedFormatText(format);
  }
  // The CSV round trip carried sig3 rows of its own import, not only the demonstration set's.
  EXPECT_GT(ofKinds(all, {"sig3"}).size(), 1u);

  // A plain list carries one name's whole-file digests.
  const std::string plain = exported(*source, FeedFormat::Plain, "R.Comma, \"quoted\"");
  // Of R.Comma's four digests, only sig2 (m2) and sig8 (s1) are written, one per line with sig2
  // first; sig1 and sig3 are left out.
  EXPECT_EQ(plain, m2 + "\n" + s1 + "\n");
  FreshStore target(GetParam());
  ASSERT_TRUE(target.get()) << target.error();
  ASSERT_TRUE(import(*target, plain, FeedFormat::Plain, "R.Comma, \"quoted\"").ok);
  // The plain import uses the very name the export was asked for, so the target's R. rows are
  // exactly R.Comma's sig2 and sig8.
  EXPECT_EQ(listing(*target, "R."), ofKinds(listing(*source, "R.Comma"), {"sig2", "sig8"}));
}

TEST_P(FeedsWithStore, ExportReportsNamesItsFormatCannotCarry) {
  FreshStore store(GetParam());
  ASSERT_TRUE(store.get()) << store.error();
  std::string error;
  // A name with a colon, two sig2 rows. The hdb export counts both rows as unwritable but names
  // the name in a single report, and writes nothing of it.
  ASSERT_TRUE(store->addSignatures("Trojan:Win32/Colon", "", {{"", DigestKind::Sig2, m1}, {"", DigestKind::Sig2, m2}},
                                   error))
      << error;
  std::ostringstream out;
  std::vector<std::string> reports;
  FeedExportResult result;
  ASSERT_TRUE(exportFeed(*store, FeedFormat::Hdb, "", out,
                         [&](const std::string& m) { reports.push_back(m); }, result, error))
      << error;
  EXPECT_EQ(result.unwritable, 2u);
  ASSERT_EQ(reports.size(), 1u);  // one report for the name
  EXPECT_NE(reports[0].find("Trojan:Win32/Colon"), std::string::npos) << reports[0];
  EXPECT_EQ(result.signatures, 3u);  // the demonstration set's sig2 rows
  EXPECT_EQ(out.str().find("Colon"), std::string::npos);
  // CSV does carry the name, quoted, with an empty sig1 cell before the smaller of its two sig2
  // digests, which is written first.
  EXPECT_NE(exported(*store, FeedFormat::Csv).find("\"Trojan:Win32/Colon\",," + std::min(m1, m2)), std::string::npos);
}

// A PE image complete enough for ClamAV's parser: two sections with raw data, .text
// (0x400 bytes at 0x200, the first section) and .data (0x200 bytes at 0x600).
std::vector<uint8_t> portableExecutable() {
  // b holds 0x800 = 2048 bytes, the size sigtool prints below. Bytes from 0x200 on get the pattern
  // i * 7 + 3 so that both sections hold data. The headers before 0x200 stay zero except for the
  // fields written.
  std::vector<uint8_t> b(0x800);
  for (size_t i = 0x200; i < b.size(); ++i) b[i] = uint8_t(i * 7 + 3);
  // Stores value little-endian in width bytes at offset, as PE fields are laid out.
  auto put = [&](size_t offset, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) b[offset + i] = uint8_t(value >> (8 * i));
  };
  b[0] = 'M';
  b[1] = 'Z';
  // Offset 60 (0x3C) points to the PE header at 0x80, which begins with the "PE\0\0" signature
  // written as 0x00004550.
  put(60, 0x80, 4);
  const size_t e = 0x80;
  put(e, 0x00004550, 4);
  put(e + 4, 0x14C, 2);   // i386
  put(e + 6, 2, 2);       // sections
  put(e + 20, 0xE0, 2);   // optional header size
  put(e + 22, 0x0102, 2); // executable, 32-bit
  const size_t o = e + 24;
  // 0x10B marks a PE32 optional header, whose size of 0xE0 bytes was written above.
  put(o, 0x10B, 2);
  put(o + 4, 0x400, 4);        // size of code
  put(o + 8, 0x200, 4);        // size of initialised data
  put(o + 16, 0x1000, 4);      // entry point, in .text
  put(o + 20, 0x1000, 4);      // base of code
  put(o + 24, 0x2000, 4);      // base of data
  put(o + 28, 0x400000, 4);    // image base
  put(o + 32, 0x1000, 4);      // section alignment
  put(o + 36, 0x200, 4);       // file alignment
  put(o + 40, 4, 2);           // operating system version
  put(o + 48, 4, 2);           // subsystem version
  put(o + 56, 0x3000, 4);      // size of image
  put(o + 60, 0x200, 4);       // size of headers
  put(o + 68, 2, 2);           // GUI subsystem
  put(o + 72, 0x100000, 4);    // stack reserve
  put(o + 76, 0x1000, 4);      // stack commit
  put(o + 80, 0x100000, 4);    // heap reserve
  put(o + 84, 0x1000, 4);      // heap commit
  put(o + 92, 16, 4);          // data directories
  const struct {
    const char* name;
    uint32_t virtualSize, virtualAddress, rawSize, rawPointer;
  } sections[] = {{".text", 0x400, 0x1000, 0x400, 0x200}, {".data", 0x200, 0x2000, 0x200, 0x600}};
  // The section table follows the optional header at 0x98 + 0xE0 = 0x178. Its two 40-byte entries
  // end at 0x1C8, within the 0x200 bytes of headers. Each entry has its name, then fields at
  // offsets 8, 12, 16 and 20, and at 36 the flags 0x60000020 for code, execute and read.
  size_t entry = o + 0xE0;
  for (const auto& s : sections) {
    for (size_t i = 0; s.name[i]; ++i) b[entry + i] = uint8_t(s.name[i]);
    put(entry + 8, s.virtualSize, 4);
    put(entry + 12, s.virtualAddress, 4);
    put(entry + 16, s.rawSize, 4);
    put(entry + 20, s.rawPointer, 4);
    put(entry + 36, 0x60000020, 4);
    entry += 40;
  }
  // .data ends at 0x600 + 0x200 = 0x800, the end of b. The 0x400 raw bytes of .text are the 1024
  // that sigtool --mdb reports for the first section.
  return b;
}

struct Ran {
  // Stays -1 when the shell could not be started or did not exit normally.
  int exitCode = -1;
  std::string out, err;
};

// Runs a shell command line; standard output and standard error apart.
Ran runShell(const std::string& command, const TempDir& dir) {
  Ran r;
  const std::string errFile = dir.file("stderr.txt");
  // popen reads only standard output, so standard error goes to a file in dir and is read back
  // after pclose. The file name is single-quoted, so dir must not contain a quote.
  FILE* p = ::popen((command + " 2>'" + errFile + "'").c_str(), "r");
  if (p == nullptr) return r;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
  const int status = ::pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errFile, std::ios::binary);
  r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return r;
}

// `command -v` exits 0 only when the shell finds the program.
bool haveProgram(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null").c_str()) == 0; }

// The first section with data in `sigtool --mdb` output: "SIZE:MD5:NAME" lines on standard
// output, or (as ClamAV 1.x writes them) "Section{N}: SIZE:MD5" lines on standard error.
bool firstSectionLine(const Ran& sigtool, std::string& size, std::string& md5) {
  // Sections of size 0, which have no data, are passed over. Standard output is tried first, and
  // its lines must match whole; section lines on standard error are searched for anywhere in the
  // line. Each return assigns both outputs before yielding true.
  static const std::regex mdbLine("^([0-9]+):([0-9a-f]{32}):.*$");
  static const std::regex sectionLine("Section\\{[0-9]+\\}: ([0-9]+):([0-9a-f]{32})");
  std::smatch m;
  std::istringstream out(sigtool.out), err(sigtool.err);
  std::string line;
  while (std::getline(out, line))
    if (std::regex_match(line, m, mdbLine) && m[1] != "0") return size = m[1], md5 = m[2], true;
  while (std::getline(err, line))
    if (std::regex_search(line, m, sectionLine) && m[1] != "0") return size = m[1], md5 = m[2], true;
  return false;
}

TEST_P(FeedsWithStore, ClamAvSigtoolLinesOfAFileFindThatFile) {
  if (!haveProgram("sigtool") || !haveProgram("clamscan"))
    GTEST_SKIP() << "sigtool and clamscan (Debian's clamav package, which scripts/install-deps.sh installs) are missing";
  FreshStore serving(GetParam());
  ASSERT_TRUE(serving.get()) << serving.error();
  std::string error;
  // A second handle on the serving store's address does the imports, so lookups through serving
  // must pick up writes made over another connection.
  auto importer = openSignatureStore(serving.address(), error);  // as the import command would
  ASSERT_TRUE(importer) << error;
  TempDir dir;
  const std::vector<uint8_t> image = portableExecutable();
  std::ofstream(dir.file("sample.exe"), std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
  Md5Digest md5;
  Sha1Digest sha1;
  // sig2 and sig8 must equal the whole-file digests of sigtool --md5 and --sha1, and sig1 must
  // equal the first section's digest from sigtool --mdb.
  const FileSignature ours = computeFileSignature(image.data(), image.size(), md5, sha1);
  const std::string sig1(ours.sig1.begin(), ours.sig1.end()), sig2(ours.sig2.begin(), ours.sig2.end());
  const std::string sig3(ours.sig3.begin(), ours.sig3.end()), sig8(ours.sig8.begin(), ours.sig8.end());
  ASSERT_EQ(sig1.size(), 32u) << "the image has a first section";

  const std::string cd = "cd '" + dir.path().string() + "' && ";
  // Running sigtool inside dir makes it print the bare file name; 2048 is the image's size.
  const Ran hdb = runShell(cd + "sigtool --md5 sample.exe", dir);
  ASSERT_EQ(hdb.exitCode, 0) << hdb.err;
  EXPECT_EQ(hdb.out, sig2 + ":2048:sample.exe\n");
  const Ran hsb = runShell(cd + "sigtool --sha1 sample.exe", dir);
  ASSERT_EQ(hsb.exitCode, 0) << hsb.err;
  EXPECT_EQ(hsb.out, sig8 + ":2048:sample.exe\n");
  const Ran mdb = runShell(cd + "sigtool --mdb sample.exe", dir);
  std::string sectionSize, sectionMd5;
  ASSERT_TRUE(firstSectionLine(mdb, sectionSize, sectionMd5)) << mdb.out << mdb.err;
  EXPECT_EQ(sectionSize, "1024");
  EXPECT_EQ(sectionMd5, sig1) << "ClamAV's first section digest is the scan's sig1";

  // Each line goes in under its own name, so each lookup shows which digest matched.
  const struct {
    // The hsb line keeps sigtool's digest and size but takes the name Sample.ByFile.Sha1. The mdb
    // line is built from the section size and digest found above.
    std::string feed;
    FeedFormat format;
    std::string expectedName;
  } steps[] = {
      {hdb.out, FeedFormat::Hdb, "sample.exe"},
      {hsb.out.substr(0, hsb.out.rfind("sample.exe")) + "Sample.ByFile.Sha1\n", FeedFormat::Hsb, "Sample.ByFile.Sha1"},
      {sectionSize + ":" + sectionMd5 + ":Sample.BySection\n", FeedFormat::Mdb, "Sample.BySection"},
  };
  // Sections that carry only the digest under test; the others are of other files.
  SignatureSection onlySig2, onlySig8, onlySig1;
  // Each section pairs one of the sample's digests with digests that no step imports. onlySig1
  // fills all four digests, since sig1 and sig3 must come together.
  ASSERT_TRUE(makeSignatureSection(1, "", sig2, "", fakeDigest(1, 40), onlySig2));
  ASSERT_TRUE(makeSignatureSection(1, "", fakeDigest(2, 32), "", sig8, onlySig8));
  ASSERT_TRUE(makeSignatureSection(1, sig1, fakeDigest(3, 32), fakeDigest(4, 32), fakeDigest(5, 40), onlySig1));
  const SignatureSection* sections[] = {&onlySig2, &onlySig8, &onlySig1};
  for (size_t k = 0; k < 3; ++k) {
    const auto& step = steps[k];
    std::vector<SectionMatch> matches;
    // Rows of earlier steps stay in the store, so an empty result before each import shows that
    // the later match comes from this step's line.
    ASSERT_TRUE(serving->lookup({*sections[k]}, matches, error)) << error;
    EXPECT_TRUE(matches.empty()) << step.expectedName << " before its import";
    std::istringstream in(step.feed);
    FeedImportOptions options;
    options.format = step.format;
    FeedImportResult result;
    ASSERT_TRUE(importFeed(*importer, in, "sigtool", options, nullptr, result, error)) << error << "\n" << step.feed;
    // The serving store sees another process's additions within a second; give it five.
    for (int attempt = 0; attempt < 50 && matches.empty(); ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ASSERT_TRUE(serving->lookup({*sections[k]}, matches, error)) << error;
    }
    // Exactly one section must match, under exactly the name this step's line carried.
    ASSERT_EQ(matches.size(), 1u) << step.expectedName;
    EXPECT_EQ(matches[0].names, std::vector<std::string>{step.expectedName});
  }

  // What export writes, ClamAV loads and finds the file with.
  for (FeedFormat format : {FeedFormat::Hdb, FeedFormat::Hsb, FeedFormat::Mdb}) {
    const std::string path = dir.file(std::string("exported.") + feedFormatText(format));
    FeedExportResult result;
    ASSERT_TRUE(exportFeedToFile(*serving, format, "", path, nullptr, result, error)) << error;
    // clamscan exits 1 when it finds something, and it marks a name from a database other than
    // ClamAV's own with the .UNOFFICIAL suffix.
    const Ran scan = runShell("clamscan --no-summary -d '" + path + "' '" + dir.file("sample.exe") + "'", dir);
    EXPECT_EQ(scan.exitCode, 1) << feedFormatText(format) << ": " << scan.out << scan.err;
    // Each format carries one kind, so each exported file finds the sample under the name of one
    // step.
    const std::string expected = format == FeedFormat::Hdb   ? "sample.exe"
                                 : format == FeedFormat::Hsb ? "Sample.ByFile.Sha1"
                                                             : "Sample.BySection";
    EXPECT_NE(scan.out.find(": " + expected + ".UNOFFICIAL FOUND"), std::string::npos)
        << feedFormatText(format) << ": " << scan.out << scan.err;
  }
}

// The commands themselves: options, exit codes and messages.
TEST(FeedCommands, ImportAndExportOnTheCommandLine) {
  TempDir dir;
  // The server program's path, from the VORUNDA_SERVER_BINARY macro.
  const std::string server = VORUNDA_SERVER_BINARY;
  const std::string db = " --db '" + dir.file("s.db") + "' ";
  // Writes text to a file in dir and returns that file's path, single-quoted for the command line.
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir.file(name), std::ios::binary) << text;
    return "'" + dir.file(name) + "'";
  };
  const std::string good = write("good.hdb", m1 + ":10:C.One\n" + m2 + ":10:C.Two\n");
  // The upper-case .HDB extension must still select hdb. Its second line has neither size nor
  // name.
  const std::string oneBad = write("one-bad.HDB", m3 + ":10:C.Three\n" + m3 + "\n");
  const std::string list = write("list.txt", m1 + "\n" + s1 + "\n");
  const std::string colon = write("colon.csv", "name,md5\n\"C:olon\"," + m1 + "\n");
  // Cases run in order on one database, so each sees what earlier ones added. The second import of
  // good.hdb reports the same counts. The strict import exits 1, and the list case shows it added
  // nothing. A non-strict import that leaves out bad lines also exits 1, and usage errors exit 2.
  // out and err need only appear within the output.
  struct Case {
    std::string arguments;
    int exitCode;
    std::string out, err;  // parts of standard output and standard error
  } cases[] = {
      {"import" + db + good, 0, "imported 2 signatures under 2 names\n", ""},
      {"import" + db + good, 0, "imported 2 signatures under 2 names\n", ""},
      {"import" + db + "--strict " + oneBad, 1, "", "one-bad.HDB:2: expected DIGEST:SIZE:NAME"},
      {"list" + db + "--name C.Three", 0, "", ""},
      {"import" + db + oneBad, 1, "imported 1 signatures under C.Three, 1 bad lines left out\n", "one-bad.HDB:2:"},
      {"import" + db + "--format plain --name C.Plain " + list, 0, "imported 2 signatures under C.Plain\n", ""},
      {"import" + db + "--name C.One " + good, 2, "", "hdb lines carry their own names"},
      {"import" + db + "--format plain " + list, 2, "", "--name NAME is required"},
      {"import" + db + "--format clamav " + good, 2, "", "--format must be"},
      {"import" + db + "--format plain --name 'Bad\x01' " + list, 2, "", "printable"},
      {"import" + db + colon, 0, "imported 1 signatures under C:olon\n", ""},
      {"export" + db + "--name C.Plain --format plain -", 0, m1 + "\n" + s1 + "\n", ""},
      {"export" + db + "--format plain -", 2, "", "--name NAME is required"},
      {"export" + db + "'" + dir.file("noformat") + "'", 2, "", "give --format"},
      {"export" + db + "'" + dir.file("out.hdb") + "'", 1, "exported 7 signatures to", "C:olon"},
      {"export" + db + "--name C.One '" + dir.file("one.csv") + "'", 0, "exported 1 signatures to", ""},
  };
  for (const Case& c : cases) {
    const Ran r = runShell(server + " " + c.arguments, dir);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << c.arguments << "\n" << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.arguments << "\n" << r.err;
    // An empty out is found in any output, so only this check shows that the list case printed
    // nothing at all.
    if (c.arguments.rfind("list", 0) == 0) {
      EXPECT_EQ(r.out, "") << "the strict import added nothing";
    }
  }
  // The one-name CSV export has a header of all four kinds, CR LF line ends, the name quoted, and
  // empty cells for the kinds C.One lacks.
  std::ifstream csv(dir.file("one.csv"), std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(csv)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, "name,sig1,sig2,sig3,sig8\r\n\"C.One\",," + m1 + ",,\r\n");
  // Only whole files are left: no partial file beside them.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().string().find(".part-"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace vorunda::server
