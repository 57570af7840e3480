// The decimal readers of the program, the server and the tools: a base-10 number at the
// start of a text, read as the C library's strtol and wcstol read one, and a whole text that
// must be an unsigned number and nothing else. Each says in its name what it does with a
// number out of range.
#pragma once

#include <string_view>
#include <type_traits>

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

// Whether a whole-text number may start with a zero ("007"); "0" itself is always a number.
enum class LeadingZeros { Allowed, Refused };

// Reads all of `text` as an unsigned decimal: one or more ASCII digits, no sign, no blank,
// nothing after them. Returns false, leaving `value` as it was, for any other text and for
// a number above `max`, however many digits it has: the reading stops before it could
// overflow. The caller's own limits ("at most nine digits") are written as the largest value
// they allow (999'999'999).
bool wholeDecimalAtMost(std::string_view text, unsigned long long max, LeadingZeros zeros,
                        unsigned long long& value);

// The same into a narrower unsigned type; `max` takes the type of `value`, so the result
// always fits it.
template <typename Unsigned>
bool wholeDecimalAtMost(std::string_view text, typename std::common_type<Unsigned>::type max,
                        LeadingZeros zeros, Unsigned& value) {
  static_assert(std::is_unsigned<Unsigned>::value && !std::is_same<Unsigned, bool>::value,
                "the whole-text reader fills an unsigned integer");
  unsigned long long wide = 0;
  if (!wholeDecimalAtMost(text, static_cast<unsigned long long>(max), zeros, wide)) return false;
  value = static_cast<Unsigned>(wide);
  return true;
}

}  // namespace vorunda
