// Portable text helpers shared by every subsystem.
#include "utils/text.h"

namespace vorunda {

std::u16string asciiLowered(std::u16string_view text) {
  std::u16string out(text);
  // Each UTF-16 unit goes through asciiLower, so the length is unchanged.
  for (auto& c : out) c = asciiLower(c);
  return out;
}

bool equalsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b) {
  // Texts of different lengths are never equal; the rest compares unit by unit.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

std::u16string fromAscii(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  // Each byte becomes the code unit of the same value, so bytes 0x80 to 0xFF become U+0080 to
  // U+00FF.
  for (unsigned char c : text) out.push_back(char16_t(c));
  return out;
}

namespace {

// Unicode code points of Windows-1252 bytes 0x80 to 0x9F. The five positions the code page
// leaves unassigned hold the C1 control of the same value, as Windows decodes them.
constexpr char16_t kHighBytes[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool isUnassignedWindows1252(unsigned char byte) {
  return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

enum class Utf8Step { Decoded, Invalid, Truncated };

// Decodes the sequence at text[i] into `codePoint` and moves `i` past it. Invalid: a bad
// lead or continuation byte, an overlong form, a surrogate or a code point beyond
// U+10FFFF; Truncated: the text ends inside the sequence. `i` moves only when decoded.
Utf8Step decodeUtf8(std::string_view text, size_t& i, char32_t& codePoint) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  // The caller guarantees i < text.size().
  const unsigned char lead = byte(i);
  size_t extra;
  char32_t minimum;
  if (lead < 0x80) {
    codePoint = lead;
    ++i;
    return Utf8Step::Decoded;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, codePoint = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, codePoint = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, codePoint = lead & 0x07, minimum = 0x10000;
  } else {
    // A continuation byte (10xxxxxx) or a lead of F8 or above cannot start a sequence.
    return Utf8Step::Invalid;
  }
  // The bytes left after the lead are text.size() - i - 1; the length is checked before any
  // continuation byte is read.
  if (extra > text.size() - i - 1) return Utf8Step::Truncated;
  for (size_t k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return Utf8Step::Invalid;
    codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
  }
  if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    return Utf8Step::Invalid;
  i += extra + 1;
  return Utf8Step::Decoded;
}

void appendUtf16(char32_t codePoint, std::u16string& out) {
  // Example: U+1F600 minus 0x10000 is 0xF600, giving 0xD83D and then 0xDE00.
  if (codePoint >= 0x10000) {
    codePoint -= 0x10000;
    out.push_back(char16_t(0xD800 + (codePoint >> 10)));
    out.push_back(char16_t(0xDC00 + (codePoint & 0x3FF)));
  } else {
    out.push_back(char16_t(codePoint));
  }
}

void appendUtf8(char32_t codePoint, std::string& out) {
  // Writes one to four bytes by range; callers pass no surrogates, since appendUtf16AsUtf8
  // replaces lone ones.
  if (codePoint < 0x80) {
    out.push_back(char(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(char(0xC0 | (codePoint >> 6)));
    out.push_back(char(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(char(0xE0 | (codePoint >> 12)));
    out.push_back(char(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(char(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (codePoint >> 18)));
    out.push_back(char(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(char(0x80 | (codePoint & 0x3F)));
  }
}

// Appends the UTF-8 form of UTF-16 units, `unitAt(k)` giving unit k of `count`.
template <typename UnitAt>
void appendUtf16AsUtf8(size_t count, UnitAt unitAt, std::string& out) {
  for (size_t k = 0; k < count; ++k) {
    char32_t unit = unitAt(k);
    // A high surrogate followed by a low one combines into one code point, and both units are
    // consumed.
    if (unit >= 0xD800 && unit <= 0xDBFF && k + 1 < count) {
      const char32_t next = unitAt(k + 1);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        appendUtf8(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00), out);
        ++k;
        continue;
      }
    }
    // A lone high or low surrogate becomes U+FFFD.
    if (unit >= 0xD800 && unit <= 0xDFFF) unit = 0xFFFD;
    appendUtf8(unit, out);
  }
}

}  // namespace

std::string toUtf8(std::u16string_view text) {
  std::string out;
  // Each unit gives at least one byte, so the reserve is a lower bound.
  out.reserve(text.size());
  appendUtf16AsUtf8(text.size(), [&](size_t k) { return char32_t(text[k]); }, out);
  return out;
}

void appendUtf16leAsUtf8(const unsigned char* units, size_t unitCount, std::string& out) {
  appendUtf16AsUtf8(
      unitCount, [&](size_t k) { return char32_t(units[2 * k] | (units[2 * k + 1] << 8)); }, out);
}

std::u16string windows1252ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (unsigned char c : text)
    out.push_back((c >= 0x80 && c < 0xA0) ? kHighBytes[c - 0x80] : char16_t(c));
  return out;
}

bool utf8ToUtf16Strict(std::string_view text, std::u16string& out) {
  // On failure `out` keeps what was decoded before the bad sequence.
  out.clear();
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char32_t codePoint;
    if (decodeUtf8(text, i, codePoint) != Utf8Step::Decoded) return false;
    appendUtf16(codePoint, out);
  }
  return true;
}

std::u16string fromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char32_t codePoint;
    const Utf8Step step = decodeUtf8(text, i, codePoint);
    if (step == Utf8Step::Decoded) {
      appendUtf16(codePoint, out);
    } else {
      // An invalid sequence costs one U+FFFD and one byte; a truncated one ends the text, since
      // the rest lies inside it, so "A" E2 82 gives "A" U+FFFD.
      out.push_back(0xFFFD);
      if (step == Utf8Step::Truncated) break;
      ++i;
    }
  }
  return out;
}

bool utf16ToWindows1252(std::u16string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (char16_t c : text) {
    // ASCII and U+00A0 to U+00FF map to the byte of the same value.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out.push_back(char(c));
      continue;
    }
    bool found = false;
    for (unsigned k = 0; k < 32 && !found; ++k) {
      // Unassigned positions are skipped, so the C1 controls that windows1252ToUtf16 yields for
      // them, like U+0081, do not encode back and make the call return false.
      if (kHighBytes[k] == c && !isUnassignedWindows1252(static_cast<unsigned char>(0x80 + k))) {
        out.push_back(char(0x80 + k));
        found = true;
      }
    }
    if (!found) return false;
  }
  return true;
}

bool utf8ToWindows1252(std::string_view utf8, std::string& out) {
  std::u16string text;
  // The Windows-1252 step runs only when the whole text is valid UTF-8.
  return utf8ToUtf16Strict(utf8, text) && utf16ToWindows1252(text, out);
}

bool isPrintableUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    char32_t codePoint;
    if (decodeUtf8(text, i, codePoint) != Utf8Step::Decoded) return false;
    // Refuses C0 controls and DEL; any other decoded code point passes.
    if (codePoint < 0x20 || codePoint == 0x7F) return false;
  }
  return true;
}

std::string utf16leBytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  // Low byte first, with no byte-order mark or terminator.
  for (char16_t unit : text) {
    bytes.push_back(char(unit & 0xFF));
    bytes.push_back(char(unit >> 8));
  }
  return bytes;
}

std::u16string decimalText(long long value) {
  // to_string yields only ASCII, so -42 becomes u"-42".
  return fromAscii(std::to_string(value));
}

}  // namespace vorunda
