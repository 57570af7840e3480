// ResourceIni: loading a UTF-16 resource and the section, key and value scans over it.
#include "resources/resource_ini.h"

#include <cstdint>

#include "utils/decimal.h"
#include "utils/text.h"

namespace vorunda {
namespace {

constexpr size_t kNotFound = std::u16string_view::npos;

bool isLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }
bool endsValue(char16_t c) { return c == u'\r' || c == u'\n' || c == 0; }

// A name met in the text against a name looked up. A name in the text that would not
// fit the program's 260-unit name buffers matches nothing, so an over-long name can
// neither overrun anything nor match by its first units.
bool namesMatch(std::u16string_view inText, std::u16string_view lookedUp) {
  if (inText.size() > kMaxName) return false;
  return equalsIgnoreAsciiCase(inText, lookedUp);
}

// Index of the unit after the "=" of the first line named `key`, searching from the
// header of `section` (or from the start when there is none) to the end of the text.
size_t findValue(std::u16string_view text, std::u16string_view section, std::u16string_view key) {
  const size_t n = text.size();
  size_t i = findSection(text, section);
  while (i < n) {
    while (i < n && isLineBreak(text[i])) ++i;
    const size_t nameStart = i;
    while (i < n && text[i] != u'=' && !isLineBreak(text[i])) ++i;
    if (i == n) break;
    if (text[i] != u'=') continue;  // a line without "=": header, comment, blank line
    if (namesMatch(text.substr(nameStart, i - nameStart), key)) return i + 1;
    while (i < n && !isLineBreak(text[i])) ++i;
  }
  return kNotFound;
}

// The value from `start` with its escapes resolved, at most `limit` units.
std::u16string unescapedValue(std::u16string_view text, size_t start, size_t limit) {
  std::u16string value;
  const size_t n = text.size();
  size_t i = start;
  while (i < n && value.size() < limit) {
    char16_t c = text[i];
    if (endsValue(c)) break;
    if (c == u'\\' && i + 1 < n) {
      char16_t escaped = text[i + 1];
      if (escaped == u'n' || escaped == u'N') {
        c = u'\n';
      } else if (escaped == u'r' || escaped == u'R') {
        c = u'\r';
      } else {
        c = escaped;
      }
      i += 2;
    } else {
      ++i;
    }
    value.push_back(c);
  }
  return value;
}

}  // namespace

std::u16string loadUtf16Resource(ModuleResources& resources, const std::u16string& type,
                                 const std::u16string& name) {
  const ResourceBytes bytes = resources.find(type, name);
  std::u16string text;
  if (!bytes.data) return text;
  const size_t units = bytes.size / 2;
  text.resize(units);
  for (size_t i = 0; i < units; ++i)
    text[i] = char16_t(bytes.data[2 * i] | (bytes.data[2 * i + 1] << 8));
  return text;
}

size_t findSection(std::u16string_view text, std::u16string_view section) {
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    if (text[i] != u'[') {
      ++i;
      continue;
    }
    const size_t nameStart = i + 1;
    const size_t close = text.find(u']', nameStart);
    if (close == kNotFound) return 0;
    if (namesMatch(text.substr(nameStart, close - nameStart), section)) {
      const size_t lineFeed = text.find(u'\n', close);
      return lineFeed == kNotFound ? 0 : lineFeed;
    }
    i = close + 1;
  }
  return 0;
}

size_t readFixedValue(std::u16string_view text, std::u16string_view section,
                      std::u16string_view key, std::u16string& out) {
  const size_t start = findValue(text, section, key);
  if (start == kNotFound) return 0;
  out = unescapedValue(text, start, kMaxFixedValue);
  return out.size();
}

size_t readValue(std::u16string_view text, std::u16string_view section, std::u16string_view key,
                 std::u16string& out) {
  const size_t start = findValue(text, section, key);
  if (start == kNotFound) return 0;
  out = unescapedValue(text, start, kNotFound);
  return out.size();
}

bool readGuiInteger(std::u16string_view text, std::u16string_view key, int32_t& out) {
  const size_t start = findValue(text, u"GUI", key);
  if (start == kNotFound) return false;
  size_t end = start;
  while (end < text.size() && !endsValue(text[end])) ++end;
  const size_t length = end - start;
  if (length <= kMaxIntegerUnits) {
    out = parseDecimal(text.substr(start, length));
  } else if (length == kMaxIntegerUnits + 1 && end == text.size()) {
    // The sixteenth unit is the last of the text: the value is dropped as too long but
    // the target is still written, with nothing converted.
    out = 0;
  }
  return true;
}

int32_t parseDecimal(std::u16string_view units) {
  long long value;
  leadingDecimalSaturated(units, INT32_MIN, INT32_MAX, value);
  return int32_t(value);
}

}  // namespace vorunda
