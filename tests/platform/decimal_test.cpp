// The decimal reader: C library rules for blanks, sign and digits, and saturation at the
// caller's bounds, for 8-bit and UTF-16 text alike.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "platform/decimal.h"
#include "platform/text.h"

namespace vorunda {
namespace {

// Each case runs through both the 8-bit and the UTF-16 overload with the same bounds and must give
// the same answer. "0x10" stops at the 'x' with the digits "0", and the last case exceeds even
// unsigned 64 bits yet still clamps to LLONG_MAX.
TEST(Decimal, LeadingNumberSaturatingAtTheBounds) {
  struct Case {
    const char* text;
    long long low, high;
    bool digits;
    long long value;
  };
  const Case cases[] = {
      {"42", INT32_MIN, INT32_MAX, true, 42},
      {"  7x", INT32_MIN, INT32_MAX, true, 7},
      {"\t\n\v\f\r 9", INT32_MIN, INT32_MAX, true, 9},
      {"+3", INT32_MIN, INT32_MAX, true, 3},
      {"-12", INT32_MIN, INT32_MAX, true, -12},
      {"007", INT32_MIN, INT32_MAX, true, 7},
      {"", INT32_MIN, INT32_MAX, false, 0},
      {"x1", INT32_MIN, INT32_MAX, false, 0},
      {"- 1", INT32_MIN, INT32_MAX, false, 0},
      {"+-1", INT32_MIN, INT32_MAX, false, 0},
      {"0x10", INT32_MIN, INT32_MAX, true, 0},
      {"2147483647", INT32_MIN, INT32_MAX, true, INT32_MAX},
      {"2147483648", INT32_MIN, INT32_MAX, true, INT32_MAX},
      {"-2147483648", INT32_MIN, INT32_MAX, true, INT32_MIN},
      {"-2147483649", INT32_MIN, INT32_MAX, true, INT32_MIN},
      {"99999999999999999999999", INT32_MIN, INT32_MAX, true, INT32_MAX},
      {"9223372036854775807", LLONG_MIN, LLONG_MAX, true, LLONG_MAX},
      {"9223372036854775808", LLONG_MIN, LLONG_MAX, true, LLONG_MAX},
      {"-9223372036854775808", LLONG_MIN, LLONG_MAX, true, LLONG_MIN},
      {"-99999999999999999999999", LLONG_MIN, LLONG_MAX, true, LLONG_MIN},
      {"184467440737095516160", LLONG_MIN, LLONG_MAX, true, LLONG_MAX},  // 2^64 * 10
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting at 99 proves the reader writes 0 when it finds no digits, not just leaves the
    // output alone.
    long long narrow = 99, wide = 99;
    EXPECT_EQ(leadingDecimalSaturated(std::string_view(c.text), c.low, c.high, narrow), c.digits);
    EXPECT_EQ(narrow, c.value);
    // fromAscii widens the same text to UTF-16.
    EXPECT_EQ(leadingDecimalSaturated(std::u16string_view(fromAscii(c.text)), c.low, c.high, wide),
              c.digits);
    EXPECT_EQ(wide, c.value);
  }
}

// Only ASCII digits count in UTF-16 text: fullwidth and Arabic-Indic digits end the number.
TEST(Decimal, OnlyAsciiDigitsInUtf16) {
  long long value = 99;
  // U+FF13 (fullwidth three) ends the number after "12".
  EXPECT_TRUE(leadingDecimalSaturated(std::u16string_view(u"12\uFF13"), INT32_MIN, INT32_MAX, value));
  EXPECT_EQ(value, 12);
  // The same variable is reused; the failed read must still overwrite the earlier 12 with 0.
  EXPECT_FALSE(leadingDecimalSaturated(std::u16string_view(u"\u0661"), INT32_MIN, INT32_MAX, value));
  EXPECT_EQ(value, 0);
}

}  // namespace
}  // namespace vorunda
