// Parser of the lookup request body: multipart framing, then the UTF-16LE document.
// Every offset is checked against the size before it is used; every count has a limit.
#include "server/lookup_document.h"

#include "utils/decimal.h"
#include "server/web_text.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorunda::server {
namespace {

// Position of `needle` in `haystack` at or after `from`, or npos; glibc's memmem is far
// quicker than a character-wise search over a large body.
size_t findBytes(std::string_view haystack, std::string_view needle, size_t from) {
  if (from > haystack.size()) return std::string_view::npos;
  const void* at = ::memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size());
  return at == nullptr ? std::string_view::npos : static_cast<size_t>(static_cast<const char*>(at) - haystack.data());
}

LookupParseResult fail(LookupParseStatus status, std::string reason) {
  return {status, std::move(reason)};
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The value of parameter `name` in a header value such as
// `form-data; name="SignaturesFile"; filename="Signatures.txt"`, quotes removed.
bool headerParameter(std::string_view value, std::string_view name, std::string& out) {
  size_t pos = value.find(';');
  while (pos != std::string_view::npos) {
    std::string_view rest = value.substr(pos + 1);
    const size_t next = rest.find(';');
    std::string_view param = trim(rest.substr(0, next));
    const size_t eq = param.find('=');
    if (eq != std::string_view::npos && equalsIgnoringCase(trim(param.substr(0, eq)), name)) {
      std::string_view v = trim(param.substr(eq + 1));
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      out.assign(v);
      return true;
    }
    pos = next == std::string_view::npos ? next : pos + 1 + next;
  }
  return false;
}

// One line of the document: UTF-16LE units, low byte first.
struct Line {
  const unsigned char* bytes = nullptr;
  size_t count = 0;   // units
  size_t number = 0;  // 1-based, for messages

  char16_t unit(size_t i) const { return static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); }
  // True when units [from, from + text.size()) are the ASCII `text`.
  bool has(size_t from, std::string_view text) const {
    if (from > count || text.size() > count - from) return false;
    for (size_t i = 0; i < text.size(); ++i)
      if (bytes[2 * (from + i)] != static_cast<unsigned char>(text[i]) || bytes[2 * (from + i) + 1] != 0) return false;
    return true;
  }
  // ASCII copy of units [from, to); false when one of them is not ASCII.
  bool ascii(size_t from, size_t to, std::string& out) const {
    out.clear();
    for (size_t i = from; i < to; ++i) {
      const char16_t u = unit(i);
      if (u > 0x7F) return false;
      out += static_cast<char>(u);
    }
    return true;
  }
};

std::string at(const Line& line) { return "line " + std::to_string(line.number) + ": "; }

// Section numbers and the counts of the general block: decimal digits without sign or
// leading zero, at most nine of them. The scan time may have leading zeros and a value of
// up to eighteen digits.
constexpr uint32_t kMaxCount = 999'999'999;
constexpr uint64_t kMaxScanSeconds = 999'999'999'999'999'999;

// A count written in the units [from, to) of a line; false for any unit above 0xFF and for
// whatever else is no count.
bool lineCount(const Line& line, size_t from, size_t to, uint32_t& value) {
  char digits[9];  // room for the longest count there is: a longer text is no count
  if (to <= from || to - from > sizeof digits) return false;
  for (size_t i = from; i < to; ++i) {
    if (line.bytes[2 * i + 1] != 0) return false;
    digits[i - from] = static_cast<char>(line.bytes[2 * i]);
  }
  return wholeDecimalAtMost(std::string_view(digits, to - from), kMaxCount, LeadingZeros::Refused, value);
}

bool isHexDigit(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Copies `length` units from `units` into `out` when each is a lower-case hexadecimal
// digit. This loop sees every digest of a lookup: sixteen units at a time where SSE2 is
// there, without a branch per unit otherwise. `length` is 32 or 40.
bool copyDigest(const unsigned char* units, size_t length, char* out) {
#if defined(__SSE2__)
  // 16 units (32 bytes) per step: the high bytes must be 0; the low bytes, packed, must
  // lie in '0'..'9' or 'a'..'f' (unsigned c - '0' <= 9, or c - 'a' <= 5).
  const __m128i highBytes = _mm_set1_epi16(static_cast<short>(0xFF00));
  __m128i high = _mm_setzero_si128();
  __m128i ok = _mm_set1_epi8(-1);
  auto check = [&](__m128i v0, __m128i v1, __m128i mask) {
    high = _mm_or_si128(high, _mm_and_si128(_mm_or_si128(v0, v1), highBytes));
    const __m128i c = _mm_packus_epi16(_mm_andnot_si128(highBytes, v0), _mm_andnot_si128(highBytes, v1));
    const __m128i d = _mm_sub_epi8(c, _mm_set1_epi8('0'));
    const __m128i l = _mm_sub_epi8(c, _mm_set1_epi8('a'));
    const __m128i hex = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d),
                                     _mm_cmpeq_epi8(_mm_min_epu8(l, _mm_set1_epi8(5)), l));
    ok = _mm_and_si128(ok, _mm_or_si128(hex, mask));
    return c;
  };
  const __m128i all = _mm_setzero_si128();
  size_t i = 0;
  for (; i + 16 <= length; i += 16) {
    const __m128i c = check(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * i)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * i + 16)), all);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), c);
  }
  if (i < length) {  // the last 8 units of a SHA-1 digest; the upper half of c is ignored
    const __m128i c = check(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * i)), _mm_setzero_si128(),
                            _mm_set_epi32(-1, -1, 0, 0));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), c);
  }
  return _mm_movemask_epi8(_mm_cmpeq_epi8(high, _mm_setzero_si128())) == 0xFFFF && _mm_movemask_epi8(ok) == 0xFFFF;
#else
  unsigned bad = 0;
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = units[2 * i];
    const unsigned digit = static_cast<unsigned char>(c - '0') < 10;
    const unsigned letter = static_cast<unsigned char>(c - 'a') < 6;
    bad |= units[2 * i + 1] | ((digit | letter) ^ 1u);
    out[i] = static_cast<char>(c);
  }
  return bad == 0;
#endif
}

enum class Block { None, General, Trace, Signature };

struct SectionKeys {
  bool sig1 = false, sig2 = false, sig3 = false, sig8 = false, path = false;
  bool sig1Empty = false, sig3Empty = false;
};

LookupParseResult finishSignature(SignatureSection& s, const SectionKeys& keys) {
  if (!keys.sig2 || !keys.sig8)
    return fail(LookupParseStatus::Malformed,
                "section [" + std::to_string(s.number) + "]: sig2 and sig8 are required");
  const bool sig1 = keys.sig1 && !keys.sig1Empty, sig3 = keys.sig3 && !keys.sig3Empty;
  if (sig1 != sig3)
    return fail(LookupParseStatus::Malformed,
                "section [" + std::to_string(s.number) + "]: sig1 and sig3 must both be present or both empty");
  s.hasRegion = sig1;
  return {};
}

}  // namespace

bool multipartBoundary(std::string_view contentType, std::string& boundary) {
  const size_t semicolon = contentType.find(';');
  if (!equalsIgnoringCase(trim(contentType.substr(0, semicolon)), "multipart/form-data")) return false;
  if (!headerParameter(contentType, "boundary", boundary)) return false;
  if (boundary.empty() || boundary.size() > 70) return false;
  for (char c : boundary)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
  return true;
}

LookupParseResult findMultipartPart(std::string_view body, std::string_view boundary,
                                    std::string_view partName, std::string_view& content) {
  const std::string delimiter = "--" + std::string(boundary);
  const std::string innerDelimiter = "\r\n" + delimiter;
  // The first delimiter opens the body (a preamble before it is allowed).
  size_t pos;
  if (body.substr(0, delimiter.size()) == delimiter) {
    pos = delimiter.size();
  } else {
    const size_t found = findBytes(body, innerDelimiter, 0);
    if (found == std::string_view::npos) return fail(LookupParseStatus::Malformed, "no multipart delimiter");
    pos = found + innerDelimiter.size();
  }
  for (;;) {
    // After a delimiter: "--" closes the body, CR LF opens a part.
    if (body.size() - pos < 2) return fail(LookupParseStatus::Truncated, "body ends after a delimiter");
    if (body.substr(pos, 2) == "--") break;
    if (body.substr(pos, 2) != "\r\n") return fail(LookupParseStatus::Malformed, "delimiter not followed by a line end");
    pos += 2;
    const size_t headEnd = findBytes(body, "\r\n\r\n", pos);
    if (headEnd == std::string_view::npos) return fail(LookupParseStatus::Truncated, "part head not ended");
    std::string_view head = body.substr(pos, headEnd + 2 - pos);
    const size_t contentStart = headEnd + 4;
    const size_t contentEnd = findBytes(body, innerDelimiter, contentStart);
    if (contentEnd == std::string_view::npos) return fail(LookupParseStatus::Truncated, "part not closed by a delimiter");

    std::string name;
    bool isFormData = false;
    for (size_t lineStart = 0; lineStart < head.size();) {
      const size_t lineEnd = head.find("\r\n", lineStart);
      std::string_view line = head.substr(lineStart, lineEnd - lineStart);
      lineStart = lineEnd + 2;
      const size_t colon = line.find(':');
      if (colon == std::string_view::npos) return fail(LookupParseStatus::Malformed, "part head line without a colon");
      if (equalsIgnoringCase(trim(line.substr(0, colon)), "Content-Disposition")) {
        std::string_view value = trim(line.substr(colon + 1));
        isFormData = equalsIgnoringCase(trim(value.substr(0, value.find(';'))), "form-data");
        if (!headerParameter(value, "name", name)) name.clear();
      }
    }
    if (isFormData && name == partName) {
      content = body.substr(contentStart, contentEnd - contentStart);
      return {};
    }
    pos = contentEnd + innerDelimiter.size();
  }
  return fail(LookupParseStatus::NoPart, "no \"" + std::string(partName) + "\" part");
}

namespace {

// The document read line by line. Each kind of line has its own step; a step returns Ok
// to go on, anything else ends the parse with that result.
class DocumentParser {
 public:
  DocumentParser(const unsigned char* bytes, size_t byteCount, const LookupLimits& limits, LookupDocument& doc)
      : bytes_(bytes), byteCount_(byteCount), limits_(limits), doc_(doc) {}

  LookupParseResult run() {
    for (size_t start = 0; start < byteCount_;) {
      if (block_ == Block::Signature && fastDigestLine(start)) continue;
      const Line line = nextLine(start);
      if (line.count > limits_.maxLineUnits) return fail(LookupParseStatus::TooLarge, at(line) + "line too long");
      if (line.count == 0) continue;
      const LookupParseResult r = line.has(0, "[") ? sectionHeader(line) : keyLine(line);
      if (r.status != LookupParseStatus::Ok) return r;
    }
    return finish();
  }

 private:
  // The common line of a lookup, "sigK=" and a whole digest ending in CR LF, read where
  // it stands without looking for its end. False when the line is not of that form (the
  // general way then reads it).
  bool fastDigestLine(size_t& start) {
    const unsigned char* b = bytes_ + start;
    if (byteCount_ - start < 10 + 2 * 40 + 4 || b[0] != 's' || b[1] != 0 || b[2] != 'i' || b[3] != 0 || b[4] != 'g' ||
        b[5] != 0 || b[7] != 0 || b[8] != '=' || b[9] != 0)
      return false;
    const unsigned char k = b[6];
    const size_t length = k == '8' ? 40 : 32;
    const size_t end = 10 + 2 * length;
    char* digest = k == '1' ? current_.sig1 : k == '2' ? current_.sig2 : k == '3' ? current_.sig3 : k == '8' ? current_.sig8 : nullptr;
    bool* seen = k == '1' ? &keys_.sig1 : k == '2' ? &keys_.sig2 : k == '3' ? &keys_.sig3 : &keys_.sig8;
    if (digest == nullptr || *seen || b[end] != '\r' || b[end + 1] != 0 || b[end + 2] != '\n' || b[end + 3] != 0 ||
        !copyDigest(b + 10, length, digest))
      return false;
    *seen = true;
    ++lineNumber_;
    start += end + 4;
    return true;
  }

  // One line from `start`: up to the unit LF (0x0A 0x00 at an even offset), a CR before
  // it dropped. `start` moves past the line.
  Line nextLine(size_t& start) {
    size_t end = start;
    for (;;) {
      const void* lf = std::memchr(bytes_ + end, '\n', byteCount_ - end);
      if (lf == nullptr) {
        end = byteCount_;
        break;
      }
      end = static_cast<size_t>(static_cast<const unsigned char*>(lf) - bytes_);
      if (end % 2 == 0 && end + 1 < byteCount_ && bytes_[end + 1] == 0) break;
      ++end;
    }
    const size_t next = end < byteCount_ ? end + 2 : end;
    if (end >= start + 2 && bytes_[end - 2] == '\r' && bytes_[end - 1] == 0) end -= 2;
    const Line line{bytes_ + start, (end - start) / 2, ++lineNumber_};
    start = next;
    return line;
  }

  // "[General]", "[tN]" or "[N]": closes the signature section before it, opens the next.
  LookupParseResult sectionHeader(const Line& line) {
    if (!line.has(line.count - 1, "]") || line.count < 2)
      return fail(LookupParseStatus::Malformed, at(line) + "bad section header");
    if (block_ == Block::Signature) {
      if (auto r = finishSignature(current_, keys_); r.status != LookupParseStatus::Ok) return r;
      doc_.sections.push_back(current_);
    }
    keys_ = SectionKeys{};
    uint32_t number;
    if (lineCount(line, 1, line.count - 1, number)) return signatureHeader(line, number);
    std::string header;
    if (!line.ascii(1, line.count - 1, header)) return fail(LookupParseStatus::Malformed, at(line) + "bad section header");
    if (header == "General") {
      if (seenGeneral_ || block_ != Block::None)
        return fail(LookupParseStatus::Malformed, at(line) + "[General] must come once, first");
      seenGeneral_ = true;
      block_ = Block::General;
      return {};
    }
    if (!seenGeneral_) return fail(LookupParseStatus::Malformed, at(line) + "document must start with [General]");
    if (header[0] == 't') return traceHeader(line, header);
    return fail(LookupParseStatus::Malformed, at(line) + "unknown section [" + header + "]");
  }

  LookupParseResult signatureHeader(const Line& line, uint32_t number) {
    if (!seenGeneral_) return fail(LookupParseStatus::Malformed, at(line) + "document must start with [General]");
    if (number != doc_.sections.size() + 1)
      return fail(LookupParseStatus::Malformed, at(line) + "section [" + std::to_string(number) + "] out of order");
    if (number > limits_.maxSignatureSections) return fail(LookupParseStatus::TooLarge, at(line) + "too many sections");
    current_.number = number;
    block_ = Block::Signature;
    return {};
  }

  LookupParseResult traceHeader(const Line& line, const std::string& header) {
    uint32_t number;
    if (!wholeDecimalAtMost(std::string_view(header).substr(1), kMaxCount, LeadingZeros::Refused, number))
      return fail(LookupParseStatus::Malformed, at(line) + "bad trace section number");
    if (block_ == Block::Signature)
      return fail(LookupParseStatus::Malformed, at(line) + "trace section after the signature sections");
    if (number != traceSections_ + 1)
      return fail(LookupParseStatus::Malformed,
                  at(line) + "trace section [t" + std::to_string(number) + "] out of order");
    if (number > limits_.maxTraceSections) return fail(LookupParseStatus::TooLarge, at(line) + "too many trace sections");
    traceSections_ = number;
    block_ = Block::Trace;
    return {};
  }

  // "key=value" in the block it stands in.
  LookupParseResult keyLine(const Line& line) {
    if (block_ == Block::None) return fail(LookupParseStatus::Malformed, at(line) + "document must start with [General]");
    size_t eq = 0;
    while (eq < line.count && !(line.bytes[2 * eq] == '=' && line.bytes[2 * eq + 1] == 0)) ++eq;
    if (eq == line.count) return fail(LookupParseStatus::Malformed, at(line) + "expected key=value");
    if (block_ == Block::Signature) return signatureKey(line, eq);
    if (block_ == Block::Trace) return {};  // name= and path= are never kept
    return generalKey(line, eq);
  }

  // The bulk of a lookup: four digests and a path per file, read without copies.
  LookupParseResult signatureKey(const Line& line, size_t eq) {
    const size_t valueUnits = line.count - eq - 1;
    char* digest = nullptr;
    bool* seen = nullptr;
    bool* empty = nullptr;
    size_t length = 32;
    const char* key = nullptr;
    if (eq == 4 && line.has(0, "sig")) {
      if (line.has(3, "1")) digest = current_.sig1, seen = &keys_.sig1, empty = &keys_.sig1Empty, key = "sig1";
      else if (line.has(3, "2")) digest = current_.sig2, seen = &keys_.sig2, key = "sig2";
      else if (line.has(3, "3")) digest = current_.sig3, seen = &keys_.sig3, empty = &keys_.sig3Empty, key = "sig3";
      else if (line.has(3, "8")) digest = current_.sig8, seen = &keys_.sig8, length = 40, key = "sig8";
    } else if (eq == 4 && line.has(0, "path")) {
      if (keys_.path) return fail(LookupParseStatus::Malformed, at(line) + "path given twice");
      keys_.path = true;
      return {};
    }
    if (digest == nullptr) return {};  // other keys are not ours to judge
    if (*seen) return fail(LookupParseStatus::Malformed, at(line) + key + " given twice");
    *seen = true;
    if (valueUnits == 0 && empty != nullptr) {
      *empty = true;
      return {};
    }
    if (valueUnits != length || !copyDigest(line.bytes + 2 * (eq + 1), length, digest))
      return fail(LookupParseStatus::Malformed,
                  at(line) + key + " is not " + std::to_string(length) + " lower-case hexadecimal digits");
    return {};
  }

  LookupParseResult generalKey(const Line& line, size_t eq) {
    const size_t valueUnits = line.count - eq - 1;
    std::string key;
    if (!line.ascii(0, eq, key)) return fail(LookupParseStatus::Malformed, at(line) + "bad key");
    if (key == "os" || key == "langid" || key == "refer") {
      if (valueUnits > limits_.maxValueUnits) return fail(LookupParseStatus::Malformed, at(line) + key + " too long");
      std::string& target = key == "os" ? doc_.summary.os : key == "langid" ? doc_.summary.langid : doc_.summary.refer;
      target.clear();
      appendUtf16leAsUtf8(line.bytes + 2 * (eq + 1), valueUnits, target);
      return {};
    }
    if (key != "time" && key != "num" && key != "traces") return {};
    std::string value;
    if (!line.ascii(eq + 1, line.count, value)) return fail(LookupParseStatus::Malformed, at(line) + "bad " + key);
    bool ok;
    if (key == "time") {
      ok = wholeDecimalAtMost(value, kMaxScanSeconds, LeadingZeros::Allowed, doc_.summary.scanSeconds);
    } else {
      ok = wholeDecimalAtMost(value, kMaxCount, LeadingZeros::Refused,
                              key == "num" ? doc_.summary.num : doc_.summary.traces);
      if (ok && key == "num") {
        seenNum_ = true;
        // Never more than the limit allows, whatever num= claims.
        doc_.sections.reserve(std::min<size_t>(doc_.summary.num, limits_.maxSignatureSections));
      }
    }
    if (!ok) return fail(LookupParseStatus::Malformed, at(line) + "bad " + key);
    return {};
  }

  LookupParseResult finish() {
    if (block_ == Block::Signature) {
      if (auto r = finishSignature(current_, keys_); r.status != LookupParseStatus::Ok) return r;
      doc_.sections.push_back(current_);
    }
    if (!seenGeneral_) return fail(LookupParseStatus::Malformed, "document has no [General] block");
    if (!seenNum_) return fail(LookupParseStatus::Malformed, "num= missing");
    if (doc_.summary.num != doc_.sections.size())
      return fail(LookupParseStatus::Malformed, "num=" + std::to_string(doc_.summary.num) + " but " +
                                                    std::to_string(doc_.sections.size()) + " sections");
    doc_.summary.traceSections = traceSections_;
    return {};
  }

  const unsigned char* bytes_;
  size_t byteCount_;
  const LookupLimits& limits_;
  LookupDocument& doc_;
  Block block_ = Block::None;
  bool seenGeneral_ = false, seenNum_ = false;
  uint32_t traceSections_ = 0;
  SectionKeys keys_;
  SignatureSection current_;
  size_t lineNumber_ = 0;
};

}  // namespace

LookupParseResult parseLookupDocument(std::string_view content, const LookupLimits& limits,
                                      LookupDocument& doc) {
  doc.summary = LookupSummary{};
  doc.sections.clear();
  if (content.size() < 2 || static_cast<unsigned char>(content[0]) != 0xFF ||
      static_cast<unsigned char>(content[1]) != 0xFE)
    return fail(LookupParseStatus::Malformed, "document does not start with the UTF-16LE byte-order mark");
  if (content.size() % 2 != 0) return fail(LookupParseStatus::Malformed, "document has an odd number of bytes");
  DocumentParser parser(reinterpret_cast<const unsigned char*>(content.data()) + 2, content.size() - 2, limits, doc);
  return parser.run();
}

std::string_view SignatureSection::digest(DigestKind kind) const {
  switch (kind) {
    case DigestKind::Sig1: return hasRegion ? std::string_view(sig1, 32) : std::string_view();
    case DigestKind::Sig2: return std::string_view(sig2, 32);
    case DigestKind::Sig3: return hasRegion ? std::string_view(sig3, 32) : std::string_view();
    case DigestKind::Sig8: return std::string_view(sig8, 40);
  }
  return {};
}

bool makeSignatureSection(uint32_t number, std::string_view sig1, std::string_view sig2, std::string_view sig3,
                          std::string_view sig8, SignatureSection& section) {
  auto valid = [](std::string_view d, size_t length) {
    if (d.size() != length) return false;
    for (char c : d)
      if (!isHexDigit(static_cast<unsigned char>(c))) return false;
    return true;
  };
  section = SignatureSection{};
  section.number = number;
  section.hasRegion = !sig1.empty();
  if (sig1.empty() != sig3.empty() || !valid(sig2, 32) || !valid(sig8, 40)) return false;
  if (section.hasRegion && (!valid(sig1, 32) || !valid(sig3, 32))) return false;
  sig1.copy(section.sig1, sig1.size());
  sig2.copy(section.sig2, 32);
  sig3.copy(section.sig3, sig3.size());
  sig8.copy(section.sig8, 40);
  return true;
}

LookupParseResult parseLookupBody(std::string_view contentType, std::string_view body,
                                  const LookupLimits& limits, LookupDocument& doc) {
  std::string boundary;
  if (!multipartBoundary(contentType, boundary))
    return fail(LookupParseStatus::NotMultipart, "expected multipart/form-data with a boundary");
  std::string_view content;
  if (auto r = findMultipartPart(body, boundary, "SignaturesFile", content); r.status != LookupParseStatus::Ok)
    return r;
  return parseLookupDocument(content, limits, doc);
}

}  // namespace vorunda::server
