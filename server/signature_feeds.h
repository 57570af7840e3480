// The hash-list formats that signature feeds come in, read line by line into the store's
// (name, kind, digest) rows and written back from them: ClamAV's .hdb, .hsb and .mdb,
// plain digest lists and CSV with a header; and, read only, the signature tool's --tsv
// lines.
//
// What each digest is to the scan: sig2 the MD5 and sig8 the SHA-1 of the whole file,
// sig1 the MD5 of the raw data of the file's first section with raw data, sig3 the MD5 of
// its first 61 %. The program sends no file or section sizes, so a size field is checked
// and then dropped; a size for which the scan's digest differs from the published one
// (512 MiB or more: its counters are 32 bits wide) makes the line one that can never
// match, reported and skipped.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "server/signature_store.h"

namespace vorunda::server {

enum class FeedFormat {
  Tsv,    // sig1 TAB sig2 TAB sig3 TAB sig8 TAB path, one name for the file
  Hdb,    // MD5:size:name, the whole file (SHA-1 and SHA-256 by their length)
  Hsb,    // SHA1:size:name, the whole file (MD5 and SHA-256 by their length)
  Mdb,    // size:MD5:name of one PE section
  Plain,  // one MD5 or SHA-1 digest per line, one name for the file
  Csv,    // a header naming the digest and name columns, then one row per file
};

// "tsv", "hdb", "hsb", "mdb", "plain", "csv"; false for any other text.
bool feedFormatFromText(std::string_view text, FeedFormat& format);
const char* feedFormatText(FeedFormat format);
// The format a file's extension names (.hdb, .hsb, .mdb, .csv, .md5 and .sha1 as plain,
// letter case ignored); the signature tool's TSV for every other name and for "-".
FeedFormat feedFormatOfPath(std::string_view path);
// Whether lines of `format` carry their own names; the others need one from the operator.
bool feedCarriesNames(FeedFormat format);

// The longest line a feed may have; a longer one is a bad line and is not kept in memory.
inline constexpr size_t kMaxFeedLineBytes = 64 * 1024;

// Splits a stream into lines: LF or CR LF ends a line, a UTF-8 byte-order mark before the
// first line is dropped, and a line longer than kMaxFeedLineBytes is read past without
// being stored.
class FeedLines {
 public:
  explicit FeedLines(std::istream& in) : in_(in) {}
  // The next line without its line end and its 1-based number; `tooLong` tells that the
  // line was longer than the limit (then `line` is empty). False at the end of the input.
  bool next(std::string& line, size_t& number, bool& tooLong);

 private:
  std::istream& in_;
  size_t number_ = 0;
};

// What one line of a feed came to.
enum class FeedLineKind {
  Nothing,    // blank, a comment, or the CSV header
  Signatures, // one or more rows to add
  Skipped,    // well formed, but nothing the scan can ever match: `message` says why
  Bad,        // malformed: `message` says what is wrong
  Fatal,      // the file cannot be read as this format at all (a CSV header without a digest column)
};

struct FeedLine {
  FeedLineKind kind = FeedLineKind::Nothing;
  std::vector<SignatureRow> rows;
  std::string message;
};

// Reads the lines of one feed in order. Digests are taken in either letter case and stored
// in lower case; names are checked as every addition checks them (isValidMalwareName).
class FeedReader {
 public:
  // `name` is the name of every signature of a format without names of its own (TSV,
  // plain lists, a CSV file without a name column); empty otherwise.
  FeedReader(FeedFormat format, std::string name) : format_(format), name_(std::move(name)) {}

  FeedLine read(std::string_view line);

 private:
  FeedLine readTsv(std::string_view line) const;
  FeedLine readHashList(std::string_view line) const;
  FeedLine readSectionList(std::string_view line) const;
  FeedLine readPlain(std::string_view line) const;
  FeedLine readCsvHeader(std::string_view line);
  FeedLine readCsvRow(std::string_view line) const;

  FeedFormat format_;
  std::string name_;
  // CSV: the header seen, the name column (or -1) and each digest column with its kind.
  bool header_ = false;
  int nameColumn_ = -1;
  size_t columns_ = 0;
  std::vector<std::pair<size_t, DigestKind>> digestColumns_;
  std::vector<size_t> sha256Columns_;
};

// Splits one CSV record (RFC 4180 quoting: "a ""b"", c" is one field). Blanks around an
// unquoted field are dropped. False with `why` for a quote that does not close, text
// after a closing quote, or a quote inside an unquoted field.
bool splitCsvRecord(std::string_view line, std::vector<std::string>& fields, std::string& why);

// The first line of an exported file of `format` (the CSV header), or empty.
std::string feedHeader(FeedFormat format);
// Whether `format` can carry signatures of `kind` on their own: .hdb sig2, .hsb sig8,
// .mdb sig1, plain lists sig2 and sig8, CSV every kind; TSV none (its lines are whole
// files).
bool feedWrites(FeedFormat format, DigestKind kind);
// One exported line of `row` with its line end. False with `why` when the name cannot be
// written in this format (a colon in a ClamAV name field). The ClamAV formats get the size
// "*" (the store keeps none) and the functionality level 73 that a wildcard size requires.
bool feedLine(FeedFormat format, const SignatureRow& row, std::string& line, std::string& why);

}  // namespace vorunda::server
