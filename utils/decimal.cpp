// The decimal readers: the leading number of a text, saturating at the caller's bounds, and
// the whole text as an unsigned number up to the caller's maximum.
#include "utils/decimal.h"

namespace vorunda {
namespace {

template <typename Char>
bool readLeadingDecimal(std::basic_string_view<Char> text, long long low, long long high,
                        long long& value) {
  value = 0;
  size_t i = 0;
  const auto isBlank = [](Char c) { return c == Char(' ') || (c >= Char(0x09) && c <= Char(0x0D)); };
  while (i < text.size() && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == Char('+') || text[i] == Char('-'))) {
    negative = text[i] == Char('-');
    ++i;
  }
  // The magnitude grows up to just past the bound on its side, then stays there.
  const unsigned long long limit =
      negative ? 0ULL - static_cast<unsigned long long>(low) : static_cast<unsigned long long>(high);
  unsigned long long magnitude = 0;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= Char('0') && text[i] <= Char('9'); ++i, ++digits) {
    const unsigned digit = static_cast<unsigned>(text[i] - Char('0'));
    if (magnitude > limit) continue;
    if (limit < digit || magnitude > (limit - digit) / 10)
      magnitude = limit + 1;  // past the bound, without wrapping
    else
      magnitude = magnitude * 10 + digit;
  }
  if (magnitude > limit) magnitude = limit;
  value = negative ? static_cast<long long>(0ULL - magnitude) : static_cast<long long>(magnitude);
  return digits > 0;
}

}  // namespace

bool leadingDecimalSaturated(std::string_view text, long long low, long long high,
                             long long& value) {
  return readLeadingDecimal(text, low, high, value);
}

bool leadingDecimalSaturated(std::u16string_view text, long long low, long long high,
                             long long& value) {
  return readLeadingDecimal(text, low, high, value);
}

bool wholeDecimalAtMost(std::string_view text, unsigned long long max, LeadingZeros zeros,
                        unsigned long long& value) {
  if (text.empty()) return false;
  if (zeros == LeadingZeros::Refused && text[0] == '0' && text.size() > 1) return false;
  unsigned long long number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const unsigned digit = static_cast<unsigned>(c - '0');
    // number * 10 + digit <= max, asked without computing a product that could wrap.
    if (digit > max || number > (max - digit) / 10) return false;
    number = number * 10 + digit;
  }
  value = number;
  return true;
}

}  // namespace vorunda
