// Fuzz target: every lookup of the INI reader over arbitrary UTF-16LE text, with the
// contracts of each lookup checked on the way.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "resources/memory_resources.h"
#include "resources/resource_ini.h"

using namespace vorunda;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void lookUp(const std::u16string& text, std::u16string_view section, std::u16string_view key) {
  const size_t header = findSection(text, section);
  check(header == 0 || (header < text.size() && text[header] == u'\n'));

  std::u16string fixed = u"untouched";
  const size_t fixedLength = readFixedValue(text, section, key, fixed);
  check(fixedLength <= kMaxFixedValue);
  check(fixedLength == 0 ? (fixed == u"untouched" || fixed.empty()) : fixed.size() == fixedLength);

  std::u16string value = u"untouched";
  const size_t length = readValue(text, section, key, value);
  check(length == 0 ? (value == u"untouched" || value.empty()) : value.size() == length);
  // The fixed reading is the start of the whole value, and both find the same key.
  check(fixedLength == std::min(length, kMaxFixedValue));
  check(fixedLength == 0 || value.compare(0, fixedLength, fixed) == 0);

  int32_t number = 7;
  readGuiInteger(text, key, number);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryResources resources;
  resources.add(u"CONFIG", u"IDR_FUZZ", 0x0409, std::vector<uint8_t>(data, data + size));
  const std::u16string text = loadUtf16Resource(resources, u"CONFIG", u"IDR_FUZZ");
  check(text.size() == size / 2);

  static const char16_t* const kSections[] = {u"General", u"GUI", u"scanner", u"log", u""};
  static const char16_t* const kKeys[] = {u"Refer", u"LastUpdate",   u"Title",
                                          u"Ok",    u"CloseButtonX", u""};
  for (const char16_t* section : kSections)
    for (const char16_t* key : kKeys) lookUp(text, section, key);
  // Names taken from the text itself, so that the fuzzer can reach matching lines and
  // over-long names: the first line's units up to its "=", and the whole first line.
  const size_t lineEnd = text.find_first_of(u"\r\n");
  const std::u16string firstLine = text.substr(0, lineEnd);
  lookUp(text, firstLine, firstLine.substr(0, firstLine.find(u'=')));
  lookUp(text, u"GUI", firstLine);
  return 0;
}
