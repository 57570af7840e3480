// The placeholder substitution every text of the string tables goes through.
#include "utils/placeholders.h"

#include "utils/text.h"

namespace vorunda {

std::u16string substitutePlaceholder(std::u16string_view format, char16_t conversion,
                                     std::u16string_view value) {
  std::u16string out;
  // Reserves for a single substitution of the value.
  out.reserve(format.size() + value.size());
  bool used = false;
  for (size_t i = 0; i < format.size(); ++i) {
    // A '%' in the last position has nothing after it and is copied as it stands.
    if (format[i] == u'%' && i + 1 < format.size()) {
      // Escapes collapse everywhere, also after the value has been placed.
      if (format[i + 1] == u'%') {
        out += u'%';
        ++i;
        continue;
      }
      // Only the first match takes the value: "%d of %d" with 3 gives "3 of %d".
      if (format[i + 1] == conversion && !used) {
        out += value;
        used = true;
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

std::u16string formatCount(std::u16string_view format, long long value) {
  return substitutePlaceholder(format, u'd', decimalText(value));
}

std::u16string formatText(std::u16string_view format, std::u16string_view text) {
  return substitutePlaceholder(format, u's', text);
}

}  // namespace vorunda
