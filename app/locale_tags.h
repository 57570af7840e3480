// LocaleTagTable: the fixed map from a Windows language identifier to the short locale tag
// that the lookup request sends as "langid=".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorunda {

struct LocaleTagRow {
  uint16_t primaryLanguage;  // identifier AND 0x3FF
  uint8_t sublanguage;       // identifier >> 10
  const char* tag;
};

class LocaleTagTable {
 public:
  // The tag of the row with the identifier's primary language and sublanguage; empty when
  // there is none (no fallback to the primary language alone).
  static std::u16string lookup(uint16_t langId);

  static const LocaleTagRow* rows();
  static size_t rowCount();
};

}  // namespace vorunda
