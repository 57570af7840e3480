// Reading and writing the hash-list formats of signature feeds.
#include "server/signature_feeds.h"

#include <algorithm>
#include <cstdint>

#include "server/name_table.h"
#include "utils/decimal.h"

namespace vorunda::server {
namespace {

// The digests of an empty message. A signature made of one would name every empty file.
constexpr std::string_view kEmptyMd5 = "d41d8cd98f00b204e9800998ecf8427e";
constexpr std::string_view kEmptySha1 = "da39a3ee5e6b4b0d3255bfef95601890afd80709";

// From this size on the scan's MD5 and SHA-1 differ from the published ones (their bit
// counters are 32 bits wide), so a signature of such a file or section never matches.
constexpr unsigned long long kFirstSizeDigestedDifferently = 512ull << 20;

// Only the ASCII letters A to Z are folded, one byte at a time, so a multi-byte UTF-8 sequence
// passes through unchanged; extensions and digests are compared after this fold.
std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Accepts either letter case and is true for an empty view; callers check the length on their own,
// so an empty digest still fails there.
bool isHex(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

// Every separator starts a new field, so the result is never empty: "" gives one empty field,
// "a::b" gives "a", "" and "b", and a trailing separator adds an empty last field. The views point
// into `line`, which must outlive them.
std::vector<std::string_view> split(std::string_view line, char separator) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    const size_t at = line.find(separator, start);
    fields.push_back(line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return fields;
    start = at + 1;
  }
}

// Only spaces and tabs are trimmed; a CR that FeedLines left in place, or any other control byte,
// stays part of the text.
std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A feed's text in a message: printable ASCII as it is, every other byte as \xHH, and at
// most 80 bytes of it, so that a bad line cannot garble the report.
std::string shown(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size() && i < 80; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      static const char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  // The marker shows that `text` was cut, not that `out` was: 100 printable bytes become 80 of
  // them plus "...", and the whole is quoted.
  if (text.size() > 80) out += "...";
  return "\"" + out + "\"";
}

// Both helpers leave `rows` empty, so the caller sees only a kind and a message for these lines.
FeedLine bad(std::string message) { return {FeedLineKind::Bad, {}, std::move(message)}; }
FeedLine skipped(std::string message) { return {FeedLineKind::Skipped, {}, std::move(message)}; }

// Both digests are compared in lower case, so callers must fold a digest with lowerAscii before
// asking.
bool isEmptyMessageDigest(std::string_view digest) { return digest == kEmptyMd5 || digest == kEmptySha1; }

// A ClamAV size field: "*" (any size) or a decimal number. `size` is left unset for "*".
// False with `why` for anything else.
bool readSizeField(std::string_view text, bool& any, unsigned long long& size, std::string& why) {
  // "*" sets `any` and returns before `size` is touched, so callers must not read `size` when
  // `any` is true.
  any = text == "*";
  if (any) return true;
  if (wholeDecimalAtMost(text, 1ull << 62, LeadingZeros::Allowed, size)) return true;
  why = "size " + shown(text) + " is neither a number nor *";
  return false;
}

// The functionality-level fields after a ClamAV name: digits, the last one possibly empty.
bool flevelFieldsAreNumbers(const std::vector<std::string_view>& fields, size_t first) {
  // Fields from `first` on are the optional levels. For "h:10:Name:73:" the trailing empty field
  // is allowed because one level comes before it. A colon inside a name moves the rest of the name
  // into a level field, and its letters fail the number check; that is why callers report that
  // case as a colon in the name.
  for (size_t i = first; i < fields.size(); ++i) {
    unsigned long long level = 0;
    if (fields[i].empty() && i + 1 == fields.size() && i > first) continue;
    if (!wholeDecimalAtMost(fields[i], 1000000, LeadingZeros::Allowed, level)) return false;
  }
  return true;
}

// Checks a name; on failure the line is bad.
bool nameIsValid(const std::string& name, std::string& why) {
  // `why` comes back from isValidMalwareName and is then rewritten with the shown name in front,
  // so the message names the text that was refused.
  if (isValidMalwareName(name, why)) return true;
  why = "name " + shown(name) + ": " + why;
  return false;
}

// Each format's name on the command line and in messages, read and written by this table.
constexpr NameRow<FeedFormat> kFeedFormatNames[] = {
    {"tsv", FeedFormat::Tsv}, {"hdb", FeedFormat::Hdb},     {"hsb", FeedFormat::Hsb},
    {"mdb", FeedFormat::Mdb}, {"plain", FeedFormat::Plain}, {"csv", FeedFormat::Csv}};

}  // namespace

bool feedFormatFromText(std::string_view text, FeedFormat& format) {
  return valueNamed(kFeedFormatNames, text, format);
}

const char* feedFormatText(FeedFormat format) { return nameOf(kFeedFormatNames, format); }

// A dot that comes before the last slash belongs to a directory, not to the file name.
// "feeds.d/list" has no extension and so is read as TSV, like a path with no dot at all.
FeedFormat feedFormatOfPath(std::string_view path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return FeedFormat::Tsv;
  const std::string extension = lowerAscii(path.substr(dot + 1));
  // Both digest-list extensions mean the same plain format; the digest's length later decides
  // between MD5 and SHA-1.
  if (extension == "md5" || extension == "sha1") return FeedFormat::Plain;
  FeedFormat format = FeedFormat::Tsv;
  // An extension that names no format leaves `format` at TSV, because feedFormatFromText returns
  // false without writing it.
  if (extension != "plain") feedFormatFromText(extension, format);
  return format;
}

bool feedCarriesNames(FeedFormat format) {
  return format == FeedFormat::Hdb || format == FeedFormat::Hsb || format == FeedFormat::Mdb;
}

// Reads one byte at a time from the stream buffer, so a line that is too long is skipped without
// ever being held whole in memory.
bool FeedLines::next(std::string& line, size_t& number, bool& tooLong) {
  line.clear();
  tooLong = false;
  std::streambuf* in = in_.rdbuf();
  int c = in->sbumpc();
  // End of input is reported only before the first byte of a line. A last line with no LF is still
  // returned, and the LF at the end of a file produces no extra empty line.
  if (c == std::char_traits<char>::eof()) return false;
  // The count rises for every line returned, too-long lines included, so the numbers in messages
  // match the file's own line numbers.
  number = ++number_;
  // One byte beyond the limit is kept, for a CR that may end the line.
  for (; c != std::char_traits<char>::eof() && c != '\n'; c = in->sbumpc()) {
    if (tooLong) continue;
    // The check comes before the push, so up to kMaxFeedLineBytes + 1 bytes are kept. With a limit
    // of L, a line of L bytes plus CR stores L + 1 bytes, loses the CR below and passes. A line of
    // L + 1 bytes without a CR fails the second check, and longer ones are cut off here.
    if (line.size() > kMaxFeedLineBytes) {
      tooLong = true;
      line.clear();
      line.shrink_to_fit();
      continue;
    }
    line.push_back(static_cast<char>(c));
  }
  if (tooLong) return true;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kMaxFeedLineBytes) {
    tooLong = true;
    line.clear();
    return true;
  }
  if (number_ == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
  return true;
}

FeedLine FeedReader::read(std::string_view line) {
  // Blank and comment lines are tested on the trimmed text, but each format's parser except
  // readPlain gets the untrimmed line. Blanks around a TSV or ClamAV field therefore stay inside
  // it.
  const std::string_view content = trimBlanks(line);
  if (content.empty() || content.front() == '#') return {};
  switch (format_) {
    case FeedFormat::Tsv: return readTsv(line);
    case FeedFormat::Hdb:
    case FeedFormat::Hsb: return readHashList(line);
    case FeedFormat::Mdb: return readSectionList(line);
    case FeedFormat::Plain: return readPlain(content);
    // The first line with content is read as the header, and header_ is set only when that header
    // is accepted; every later line is then a row.
    case FeedFormat::Csv: return header_ ? readCsvRow(line) : readCsvHeader(line);
  }
  return bad("unknown format");
}

FeedLine FeedReader::readTsv(std::string_view line) const {
  const std::vector<std::string_view> fields = split(line, '\t');
  // Fields past the fifth, the path included, are ignored. Only sig1 and sig3 may be empty,
  // because a file may have no section with raw data. An empty sig2 or sig8 fails the digest
  // check.
  if (fields.size() < 4) return bad("expected sig1, sig2, sig3, sig8 and path, tab-separated");
  std::string why;
  if (!nameIsValid(name_, why)) return bad(why);
  FeedLine result{FeedLineKind::Signatures, {}, {}};
  const DigestKind kinds[] = {DigestKind::Sig1, DigestKind::Sig2, DigestKind::Sig3, DigestKind::Sig8};
  for (int k = 0; k < 4; ++k) {
    if (fields[k].empty() && (k == 0 || k == 2)) continue;  // a file without a first section
    const std::string digest = lowerAscii(fields[k]);
    if (!isValidDigest(kinds[k], digest))
      return bad(std::string(digestKindText(kinds[k])) + " " + shown(fields[k]) + " is not a digest");
    result.rows.push_back({name_, kinds[k], digest});
  }
  // The whole TSV line is skipped when its file MD5 is the empty one. For an empty file its other
  // digests cannot name anything else either.
  for (const SignatureRow& row : result.rows)
    if (row.kind == DigestKind::Sig2 && row.digest == kEmptyMd5)
      return skipped("the signatures of an empty file would name every empty file");
  return result;
}

FeedLine FeedReader::readHashList(std::string_view line) const {
  // HASH:SIZE:NAME, optionally followed by the lowest and highest ClamAV functionality
  // level that should load the line.
  const std::vector<std::string_view> fields = split(line, ':');
  // Three fields for DIGEST:SIZE:NAME and at most two level fields after them; six or more fields
  // mean a colon in the name or a level field too many.
  if (fields.size() < 3 || fields.size() > 5) return bad("expected DIGEST:SIZE:NAME");
  if (!flevelFieldsAreNumbers(fields, 3)) return bad("a name may not contain ':'");
  const std::string digest = lowerAscii(fields[0]);
  // The kind is judged by length alone, whatever the extension says: 32 hex digits is MD5, 40
  // SHA-1 and 64 SHA-256. An .hdb line with a SHA-1 digest is therefore stored as sig8.
  if (!isHex(digest) || (digest.size() != 32 && digest.size() != 40 && digest.size() != 64))
    return bad(shown(fields[0]) + " is not an MD5, SHA-1 or SHA-256 digest");
  bool anySize = false;
  unsigned long long size = 0;
  std::string why;
  if (!readSizeField(fields[1], anySize, size, why)) return bad(why);
  const std::string name(fields[2]);
  if (!nameIsValid(name, why)) return bad(why);
  // The size and the name are checked before SHA-256 lines are skipped, so a malformed SHA-256
  // line is reported as bad, not as skipped.
  if (digest.size() == 64) return skipped("SHA-256 digest skipped: the program sends no SHA-256");
  const bool empty = isEmptyMessageDigest(digest);
  // The size and the digest must agree on emptiness. Size 0 with a non-empty digest is bad, and so
  // is the empty digest with size 5. With size "*" the check does not apply, and an empty digest
  // is simply skipped.
  if (!anySize && (size == 0) != empty)
    return bad(empty ? "the digest of an empty file with size " + std::to_string(size)
                     : "size 0 with the digest of a file that is not empty");
  if (empty) return skipped("the digest of an empty file would name every empty file");
  if (!anySize && size >= kFirstSizeDigestedDifferently)
    return skipped("a file of 512 MiB or more: the scan's digest of it is not the published one");
  // Only MD5 and SHA-1 reach this point; the size is dropped because the store keeps none.
  return {FeedLineKind::Signatures, {{name, digest.size() == 32 ? DigestKind::Sig2 : DigestKind::Sig8, digest}}, {}};
}

FeedLine FeedReader::readSectionList(std::string_view line) const {
  // SIZE:HASH:NAME of one PE section, with the same optional levels.
  const std::vector<std::string_view> fields = split(line, ':');
  if (fields.size() < 3 || fields.size() > 5) return bad("expected SIZE:DIGEST:NAME");
  if (!flevelFieldsAreNumbers(fields, 3)) return bad("a name may not contain ':'");
  bool anySize = false;
  unsigned long long size = 0;
  std::string why;
  if (!readSizeField(fields[0], anySize, size, why)) return bad(why);
  const std::string digest = lowerAscii(fields[1]);
  if (!isHex(digest) || (digest.size() != 32 && digest.size() != 40 && digest.size() != 64))
    return bad(shown(fields[1]) + " is not an MD5, SHA-1 or SHA-256 digest");
  const std::string name(fields[2]);
  if (!nameIsValid(name, why)) return bad(why);
  // Each check runs before the skip, so a SHA-1 or SHA-256 section line with a bad size or name is
  // reported as bad.
  if (digest.size() != 32) return skipped("a section's SHA digest skipped: the program sends only the section's MD5");
  // A section with size 0, or one whose MD5 is that of empty data, is skipped rather than refused:
  // it is well formed but can never match.
  if ((!anySize && size == 0) || digest == kEmptyMd5)
    return skipped("a section without raw data: the scan takes no digest of it");
  if (!anySize && size >= kFirstSizeDigestedDifferently)
    return skipped("a section of 512 MiB or more: the scan's digest of it is not the published one");
  return {FeedLineKind::Signatures, {{name, DigestKind::Sig1, digest}}, {}};
}

FeedLine FeedReader::readPlain(std::string_view line) const {
  // A digest alone, or as md5sum and sha1sum write it: the digest, a blank, then a blank
  // or '*' and the file's name (a leading '\' marks an escaped name).
  if (line.front() == '\\') line.remove_prefix(1);
  // With no blank the whole line is the digest. Whatever follows the first blank, the file name
  // included, is never read.
  const size_t end = line.find(' ');
  const std::string digest = lowerAscii(line.substr(0, end));
  if (!isHex(digest) || (digest.size() != 32 && digest.size() != 40 && digest.size() != 64))
    return bad(shown(line.substr(0, end)) + " is not an MD5 or SHA-1 digest");
  std::string why;
  if (!nameIsValid(name_, why)) return bad(why);
  if (digest.size() == 64) return skipped("SHA-256 digest skipped: the program sends no SHA-256");
  if (isEmptyMessageDigest(digest)) return skipped("the digest of an empty file would name every empty file");
  // The operator's name from the constructor is used, because plain lines carry none.
  return {FeedLineKind::Signatures, {{name_, digest.size() == 32 ? DigestKind::Sig2 : DigestKind::Sig8, digest}}, {}};
}

// Walks the line once. A field that starts with a quote ends at the matching quote, with ""
// standing for one quote inside it. Any other field runs to the next comma and is trimmed. An
// empty line gives one empty field, and a trailing comma gives an empty last field.
bool splitCsvRecord(std::string_view line, std::vector<std::string>& fields, std::string& why) {
  fields.clear();
  size_t i = 0;
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::string field;
    if (i < line.size() && line[i] == '"') {
      ++i;
      for (;;) {
        if (i >= line.size()) {
          why = "a quoted field does not end on its line";
          return false;
        }
        if (line[i] == '"') {
          // A doubled quote is copied as one quote and the scan goes on. For "a ""b"", c" the
          // field becomes a "b", c, since the quoted comma does not split it.
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      // Only blanks may follow a closing quote before the comma or the end of the line. "x"y is
      // refused, not joined into one field.
      if (i < line.size() && line[i] != ',') {
        why = "text after a closing quote";
        return false;
      }
    } else {
      const size_t comma = line.find(',', i);
      // Blanks inside a quoted field are kept, but an unquoted field loses blanks on both sides: a
      // , b gives "a" and "b".
      field = std::string(trimBlanks(line.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i)));
      if (field.find('"') != std::string::npos) {
        why = "a quote inside a field that does not start with one";
        return false;
      }
      i = comma == std::string_view::npos ? line.size() : comma;
    }
    fields.push_back(std::move(field));
    if (i >= line.size()) return true;
    ++i;  // the comma
  }
}

FeedLine FeedReader::readCsvHeader(std::string_view line) {
  std::vector<std::string> cells;
  std::string why;
  if (!splitCsvRecord(line, cells, why)) return {FeedLineKind::Fatal, {}, "header: " + why};
  static constexpr std::pair<std::string_view, DigestKind> kDigestColumns[] = {
      {"md5", DigestKind::Sig2},  {"md5_hash", DigestKind::Sig2},  {"sig2", DigestKind::Sig2},
      {"sha1", DigestKind::Sig8}, {"sha1_hash", DigestKind::Sig8}, {"sig8", DigestKind::Sig8},
      {"sig1", DigestKind::Sig1}, {"sig3", DigestKind::Sig3}};
  static constexpr std::string_view kNameColumns[] = {"name", "malware", "malware_name", "signature"};
  // Header cells are matched without regard to letter case. Each recognised digest title records
  // its column index together with its kind, and unknown titles are ignored while still counting
  // as columns.
  for (size_t c = 0; c < cells.size(); ++c) {
    const std::string cell = lowerAscii(cells[c]);
    for (const auto& [title, kind] : kDigestColumns)
      if (cell == title) {
        // Two titles of one kind, such as md5 and md5_hash, make the file fatal, because a row
        // could otherwise give two different digests of one kind.
        for (const auto& [column, known] : digestColumns_)
          if (known == kind) return {FeedLineKind::Fatal, {}, "header: two columns of " + std::string(digestKindText(kind))};
        digestColumns_.emplace_back(c, kind);
      }
    // SHA-256 columns are remembered only so that a row with nothing else can be skipped with a
    // reason instead of being called bad.
    if (cell == "sha256" || cell == "sha256_hash") sha256Columns_.push_back(c);
    if (std::find(std::begin(kNameColumns), std::end(kNameColumns), cell) != std::end(kNameColumns)) {
      if (nameColumn_ >= 0) return {FeedLineKind::Fatal, {}, "header: two name columns"};
      nameColumn_ = static_cast<int>(c);
    }
  }
  if (digestColumns_.empty())
    return {FeedLineKind::Fatal, {}, "header names no digest column (md5, sha1, sig1, sig2, sig3 or sig8)"};
  // Exactly one source of names is needed: a name column, or --name, but never both.
  if (nameColumn_ < 0 && name_.empty())
    return {FeedLineKind::Fatal, {}, "header names no name column (name, malware, malware_name or signature): give --name"};
  if (nameColumn_ >= 0 && !name_.empty())
    return {FeedLineKind::Fatal, {}, "header names a name column: --name is for files without one"};
  // The column count is kept so that each row must have exactly as many fields as the header.
  columns_ = cells.size();
  header_ = true;
  return {};
}

FeedLine FeedReader::readCsvRow(std::string_view line) const {
  std::vector<std::string> cells;
  std::string why;
  if (!splitCsvRecord(line, cells, why)) return bad(why);
  if (cells.size() != columns_)
    return bad(std::to_string(cells.size()) + " fields where the header has " + std::to_string(columns_));
  // The name is taken as the cell holds it, without folding, and is checked like every other name.
  const std::string name = nameColumn_ >= 0 ? cells[nameColumn_] : name_;
  if (!nameIsValid(name, why)) return bad(why);
  FeedLine result{FeedLineKind::Signatures, {}, {}};
  bool emptyFile = false;
  // Empty cells are passed over, so a row may fill only some of its digest columns.
  for (const auto& [column, kind] : digestColumns_) {
    if (cells[column].empty()) continue;
    const std::string digest = lowerAscii(cells[column]);
    if (!isValidDigest(kind, digest))
      return bad(std::string(digestKindText(kind)) + " " + shown(cells[column]) + " is not a digest of its kind");
    // The empty-message digest of a whole file is dropped but noted. If the row has any other
    // digest, that digest is added and the row is not skipped.
    if ((kind == DigestKind::Sig2 || kind == DigestKind::Sig8) && isEmptyMessageDigest(digest)) {
      emptyFile = true;
      continue;
    }
    result.rows.push_back({name, kind, digest});
  }
  // The outcome is chosen in this order: rows if any are left, then a skip for an empty file, then
  // a skip for SHA-256 only. A row with every digest cell empty is bad.
  if (!result.rows.empty()) return result;
  if (emptyFile) return skipped("the digest of an empty file would name every empty file");
  for (size_t column : sha256Columns_)
    if (!cells[column].empty()) return skipped("only a SHA-256 digest: the program sends no SHA-256");
  return bad("no digest");
}

// Its columns are in the order feedLine writes them, and each title is one that readCsvHeader
// knows, so an exported CSV file can be read back in.
std::string feedHeader(FeedFormat format) { return format == FeedFormat::Csv ? "name,sig1,sig2,sig3,sig8\r\n" : ""; }

bool feedWrites(FeedFormat format, DigestKind kind) {
  switch (format) {
    case FeedFormat::Hdb: return kind == DigestKind::Sig2;
    case FeedFormat::Hsb: return kind == DigestKind::Sig8;
    case FeedFormat::Mdb: return kind == DigestKind::Sig1;
    case FeedFormat::Plain: return kind == DigestKind::Sig2 || kind == DigestKind::Sig8;
    case FeedFormat::Csv: return true;
    case FeedFormat::Tsv: return false;
  }
  return false;
}

bool feedLine(FeedFormat format, const SignatureRow& row, std::string& line, std::string& why) {
  // Tsv is refused here for every kind, so the switch below never reaches its Tsv case.
  if (!feedWrites(format, row.kind)) {
    why = std::string(feedFormatText(format)) + " has no place for " + digestKindText(row.kind);
    return false;
  }
  // A colon in a name would end the name field and move the rest into the level fields. Such a
  // name would be read back as a different line, or as a bad one.
  if (feedCarriesNames(format) && row.name.find(':') != std::string::npos) {
    why = "name " + shown(row.name) + " has a ':', which ends a name in " + feedFormatText(format) + " files";
    return false;
  }
  switch (format) {
    case FeedFormat::Hdb:
    // The digest's length on the way back in decides its kind, so .hdb and .hsb lines are built in
    // the same way.
    case FeedFormat::Hsb: line = row.digest + ":*:" + row.name + ":73\n"; break;
    case FeedFormat::Mdb: line = "*:" + row.digest + ":" + row.name + ":73\n"; break;
    case FeedFormat::Plain: line = row.digest + "\n"; break;
    case FeedFormat::Csv: {
      // The name is always quoted, with each quote doubled. Then come four columns in the header's
      // order, and only the row's own kind is filled. For the name A"B as sig2 with digest D the
      // line is "A""B",,D,, followed by CR LF.
      line = "\"";
      for (char c : row.name) line += c == '"' ? std::string("\"\"") : std::string(1, c);
      line += "\"";
      for (DigestKind kind : {DigestKind::Sig1, DigestKind::Sig2, DigestKind::Sig3, DigestKind::Sig8})
        line += "," + (kind == row.kind ? row.digest : std::string());
      line += "\r\n";
      break;
    }
    case FeedFormat::Tsv: return false;
  }
  return true;
}

}  // namespace vorunda::server
