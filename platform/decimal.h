// The one decimal reader of the program: a base-10 integer at the start of a text, read as
// the C library's strtol and wcstol read one, for 8-bit and UTF-16 text.
#pragma once

#include <string_view>

namespace vorunda {

// Skips leading blanks (space, HT, LF, VT, FF, CR), takes one optional sign and the digits
// up to the first non-digit. Returns true when at least one digit was read; otherwise
// `value` is 0. A number outside [low, high] saturates to the nearer bound, as strtol
// does for the range of its long: callers say which range by the bounds they pass
// (INT32_MIN..INT32_MAX where the program read a 32-bit long). `low` <= 0 <= `high`.
bool leadingDecimalSaturated(std::string_view text, long long low, long long high,
                             long long& value);
bool leadingDecimalSaturated(std::u16string_view text, long long low, long long high,
                             long long& value);

}  // namespace vorunda
