// Parser of the lookup request body: multipart framing, then the UTF-16LE document.
// Every offset is checked against the size before it is used; every count has a limit.
#include "server/lookup_document.h"

#include "server/web_text.h"

namespace vorunda::server {
namespace {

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

// A document line as a view of ASCII text, or empty with `ascii` false when the line
// holds a unit above 0x7F.
struct Line {
  const unsigned char* units = nullptr;  // UTF-16LE
  size_t count = 0;
  size_t number = 0;  // 1-based, for messages

  char16_t unit(size_t i) const { return static_cast<char16_t>(units[2 * i] | (units[2 * i + 1] << 8)); }
  bool startsWith(std::string_view ascii) const {
    if (ascii.size() > count) return false;
    for (size_t i = 0; i < ascii.size(); ++i)
      if (unit(i) != static_cast<unsigned char>(ascii[i])) return false;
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

// Decimal digits without sign or leading zero, at most 9 of them; false otherwise.
bool parseNumber(std::string_view text, uint32_t& value) {
  if (text.empty() || text.size() > 9 || (text[0] == '0' && text.size() > 1)) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return true;
}

bool parseWide(std::string_view text, uint64_t& value) {
  if (text.empty() || text.size() > 18) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

bool isDigest(std::string_view text, size_t length) {
  if (text.size() != length) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

enum class Block { None, General, Trace, Signature };

struct SectionKeys {
  bool sig1 = false, sig2 = false, sig3 = false, sig8 = false, path = false;
  bool name = false;
};

LookupParseResult finishSignature(const SignatureSection& s, const SectionKeys& keys) {
  const std::string where = "section [" + std::to_string(s.number) + "]: ";
  if (!keys.sig2 || !keys.sig8) return fail(LookupParseStatus::Malformed, where + "sig2 and sig8 are required");
  if (s.sig1.empty() != s.sig3.empty())
    return fail(LookupParseStatus::Malformed, where + "sig1 and sig3 must both be present or both empty");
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
    const size_t found = body.find(innerDelimiter);
    if (found == std::string_view::npos) return fail(LookupParseStatus::Malformed, "no multipart delimiter");
    pos = found + innerDelimiter.size();
  }
  for (;;) {
    // After a delimiter: "--" closes the body, CR LF opens a part.
    if (body.size() - pos < 2) return fail(LookupParseStatus::Truncated, "body ends after a delimiter");
    if (body.substr(pos, 2) == "--") break;
    if (body.substr(pos, 2) != "\r\n") return fail(LookupParseStatus::Malformed, "delimiter not followed by a line end");
    pos += 2;
    const size_t headEnd = body.find("\r\n\r\n", pos);
    if (headEnd == std::string_view::npos) return fail(LookupParseStatus::Truncated, "part head not ended");
    std::string_view head = body.substr(pos, headEnd + 2 - pos);
    const size_t contentStart = headEnd + 4;
    const size_t contentEnd = body.find(innerDelimiter, contentStart);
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

LookupParseResult parseLookupDocument(std::string_view content, const LookupLimits& limits,
                                      LookupDocument& doc) {
  doc = LookupDocument{};
  if (content.size() < 2 || static_cast<unsigned char>(content[0]) != 0xFF ||
      static_cast<unsigned char>(content[1]) != 0xFE)
    return fail(LookupParseStatus::Malformed, "document does not start with the UTF-16LE byte-order mark");
  if (content.size() % 2 != 0) return fail(LookupParseStatus::Malformed, "document has an odd number of bytes");

  const auto* bytes = reinterpret_cast<const unsigned char*>(content.data()) + 2;
  const size_t unitCount = (content.size() - 2) / 2;
  Block block = Block::None;
  bool seenGeneral = false, seenNum = false;
  uint32_t traceSections = 0;
  SectionKeys keys;
  SignatureSection current;
  std::string key, value;
  size_t lineNumber = 0;

  for (size_t start = 0; start < unitCount;) {
    // One line: up to LF, a CR before it dropped.
    size_t end = start;
    while (end < unitCount && !(bytes[2 * end] == '\n' && bytes[2 * end + 1] == 0)) ++end;
    const size_t next = end < unitCount ? end + 1 : end;
    if (end > start && bytes[2 * (end - 1)] == '\r' && bytes[2 * (end - 1) + 1] == 0) --end;
    Line line{bytes + 2 * start, end - start, ++lineNumber};
    start = next;

    if (line.count > limits.maxLineUnits) return fail(LookupParseStatus::TooLarge, at(line) + "line too long");
    if (line.count == 0) continue;

    if (line.unit(0) == u'[') {
      std::string header;
      if (line.unit(line.count - 1) != u']' || !line.ascii(1, line.count - 1, header))
        return fail(LookupParseStatus::Malformed, at(line) + "bad section header");
      if (block == Block::Signature) {
        if (auto r = finishSignature(current, keys); r.status != LookupParseStatus::Ok) return r;
        doc.sections.push_back(std::move(current));
        current = SignatureSection{};
      }
      keys = SectionKeys{};
      if (header == "General") {
        if (seenGeneral || block != Block::None)
          return fail(LookupParseStatus::Malformed, at(line) + "[General] must come once, first");
        seenGeneral = true;
        block = Block::General;
        continue;
      }
      if (!seenGeneral) return fail(LookupParseStatus::Malformed, at(line) + "document must start with [General]");
      uint32_t number;
      if (!header.empty() && header[0] == 't') {
        if (!parseNumber(std::string_view(header).substr(1), number))
          return fail(LookupParseStatus::Malformed, at(line) + "bad trace section number");
        if (block == Block::Signature)
          return fail(LookupParseStatus::Malformed, at(line) + "trace section after the signature sections");
        if (number != traceSections + 1)
          return fail(LookupParseStatus::Malformed, at(line) + "trace section [t" + std::to_string(number) +
                                                        "] out of order");
        if (number > limits.maxTraceSections) return fail(LookupParseStatus::TooLarge, at(line) + "too many trace sections");
        traceSections = number;
        block = Block::Trace;
        continue;
      }
      if (!parseNumber(header, number))
        return fail(LookupParseStatus::Malformed, at(line) + "unknown section [" + header + "]");
      if (number != doc.sections.size() + 1)
        return fail(LookupParseStatus::Malformed, at(line) + "section [" + header + "] out of order");
      if (number > limits.maxSignatureSections) return fail(LookupParseStatus::TooLarge, at(line) + "too many sections");
      current.number = number;
      block = Block::Signature;
      continue;
    }

    if (block == Block::None) return fail(LookupParseStatus::Malformed, at(line) + "document must start with [General]");
    size_t eq = 0;
    while (eq < line.count && line.unit(eq) != u'=') ++eq;
    if (eq == line.count) return fail(LookupParseStatus::Malformed, at(line) + "expected key=value");
    if (!line.ascii(0, eq, key)) return fail(LookupParseStatus::Malformed, at(line) + "bad key");
    const size_t valueUnits = line.count - eq - 1;

    if (block == Block::General) {
      if (key == "os" || key == "langid" || key == "refer") {
        if (valueUnits > limits.maxValueUnits) return fail(LookupParseStatus::Malformed, at(line) + key + " too long");
        std::string& target = key == "os" ? doc.summary.os : key == "langid" ? doc.summary.langid : doc.summary.refer;
        target.clear();
        appendUtf16leAsUtf8(line.units + 2 * (eq + 1), valueUnits, target);
      } else if (key == "time" || key == "num" || key == "traces") {
        if (!line.ascii(eq + 1, line.count, value)) return fail(LookupParseStatus::Malformed, at(line) + "bad " + key);
        bool ok;
        if (key == "time") {
          ok = parseWide(value, doc.summary.scanSeconds);
        } else {
          ok = parseNumber(value, key == "num" ? doc.summary.num : doc.summary.traces);
          seenNum = seenNum || key == "num";
        }
        if (!ok) return fail(LookupParseStatus::Malformed, at(line) + "bad " + key);
      }
      continue;  // other keys of the general block are not ours to judge
    }
    if (block == Block::Trace) continue;  // name= and path= are never kept

    // Signature section.
    if (key == "path") {
      if (keys.path) return fail(LookupParseStatus::Malformed, at(line) + "path given twice");
      keys.path = true;
      continue;
    }
    std::string* digest = nullptr;
    bool* seen = nullptr;
    size_t length = 32;
    if (key == "sig1") digest = &current.sig1, seen = &keys.sig1;
    else if (key == "sig2") digest = &current.sig2, seen = &keys.sig2;
    else if (key == "sig3") digest = &current.sig3, seen = &keys.sig3;
    else if (key == "sig8") digest = &current.sig8, seen = &keys.sig8, length = 40;
    if (digest == nullptr) continue;
    if (*seen) return fail(LookupParseStatus::Malformed, at(line) + key + " given twice");
    *seen = true;
    if (!line.ascii(eq + 1, line.count, *digest)) return fail(LookupParseStatus::Malformed, at(line) + "bad " + key);
    const bool mayBeEmpty = key == "sig1" || key == "sig3";
    if (!(mayBeEmpty && digest->empty()) && !isDigest(*digest, length))
      return fail(LookupParseStatus::Malformed, at(line) + key + " is not " + std::to_string(length) +
                                                    " lower-case hexadecimal digits");
  }

  if (block == Block::Signature) {
    if (auto r = finishSignature(current, keys); r.status != LookupParseStatus::Ok) return r;
    doc.sections.push_back(std::move(current));
  }
  if (!seenGeneral) return fail(LookupParseStatus::Malformed, "document has no [General] block");
  if (!seenNum) return fail(LookupParseStatus::Malformed, "num= missing");
  if (doc.summary.num != doc.sections.size())
    return fail(LookupParseStatus::Malformed, "num=" + std::to_string(doc.summary.num) + " but " +
                                                  std::to_string(doc.sections.size()) + " sections");
  doc.summary.traceSections = traceSections;
  return {};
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
