// The decimal readers: C library rules for blanks, sign and digits, and saturation at the
// caller's bounds, for 8-bit and UTF-16 text alike; and the strict whole-text reader that
// refuses anything but digits and any value above the caller's maximum.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "utils/decimal.h"
#include "utils/text.h"

namespace vorunda {
namespace {

// Each case runs through the 8-bit and the UTF-16 reader, so the two must agree, and the result is
// clamped to [low, high] instead of wrapping. For example, "2147483648" with the 32-bit bounds
// gives INT32_MAX, and "184467440737095516160" is ten times 2^64 yet gives LLONG_MAX, so
// accumulating past 64 bits must not wrap to a small value.
TEST(Decimal, LeadingNumberSaturatingAtTheBounds) {
  struct Case {
    const char* text;
    long long low, high;
    // The expected return: whether at least one digit was read.
    bool digits;
    // The expected out-value, which is 0 whenever no digit was read.
    long long value;
  };
  // "0x10" reads as 0 with a digit found, because the 'x' ends the number after the leading zero.
  // "- 1" and "+-1" find no digit, because only one sign, directly followed by a digit, is taken.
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
    // Starting at 99 shows that the reader always writes its out-value, even when it returns
    // false.
    long long narrow = 99, wide = 99;
    EXPECT_EQ(leadingDecimalSaturated(std::string_view(c.text), c.low, c.high, narrow), c.digits);
    EXPECT_EQ(narrow, c.value);
    // fromAscii makes the same text in UTF-16, so the expectations are shared unchanged.
    EXPECT_EQ(leadingDecimalSaturated(std::u16string_view(fromAscii(c.text)), c.low, c.high, wide),
              c.digits);
    EXPECT_EQ(wide, c.value);
  }
}

// Only ASCII digits count in UTF-16 text: fullwidth and Arabic-Indic digits end the number.
TEST(Decimal, OnlyAsciiDigitsInUtf16) {
  long long value = 99;
  // U+FF13, the fullwidth three, ends the number after "12".
  EXPECT_TRUE(leadingDecimalSaturated(std::u16string_view(u"12\uFF13"), INT32_MIN, INT32_MAX, value));
  EXPECT_EQ(value, 12);
  // The Arabic-Indic one is not a digit here, so nothing is read: the call returns false and
  // writes 0.
  EXPECT_FALSE(leadingDecimalSaturated(std::u16string_view(u"\u0661"), INT32_MIN, INT32_MAX, value));
  EXPECT_EQ(value, 0);
}

// These maxima make it possible to test exactly one past a bound, such as "1000000000" against
// nine nines.
constexpr unsigned long long kNineDigits = 999'999'999ULL;
constexpr unsigned long long kEighteenDigits = 999'999'999'999'999'999ULL;

// The whole text must be digits: a sign, blank, point or trailing letter refuses it. A value above
// `max` is refused rather than clamped, so "1001" against a maximum of 1000 fails.
TEST(Decimal, WholeTextUpToAMaximum) {
  struct Case {
    const char* text;
    unsigned long long max;
    // With Refused, a zero may not come before another digit, so "007" and "00" fail while a lone
    // "0" passes.
    LeadingZeros zeros;
    bool ok;
    unsigned long long value;  // when ok
  };
  // Leading zeros do not count toward the bound: the 31-digit text ending in 42 passes a maximum
  // of 100.
  const Case cases[] = {
      {"", kNineDigits, LeadingZeros::Allowed, false, 0},
      {"0", kNineDigits, LeadingZeros::Refused, true, 0},
      {"0", 0, LeadingZeros::Refused, true, 0},
      {"5", 0, LeadingZeros::Allowed, false, 0},
      {"42", kNineDigits, LeadingZeros::Refused, true, 42},
      {"007", kNineDigits, LeadingZeros::Allowed, true, 7},
      {"007", kNineDigits, LeadingZeros::Refused, false, 0},
      {"00", kNineDigits, LeadingZeros::Refused, false, 0},
      {"00", kNineDigits, LeadingZeros::Allowed, true, 0},
      {"0000000000000000000000000000042", 100, LeadingZeros::Allowed, true, 42},
      {"999999999", kNineDigits, LeadingZeros::Refused, true, kNineDigits},
      {"1000000000", kNineDigits, LeadingZeros::Refused, false, 0},
      {"1000", 1000, LeadingZeros::Allowed, true, 1000},
      {"1001", 1000, LeadingZeros::Allowed, false, 0},
      {"999999999999999999", kEighteenDigits, LeadingZeros::Allowed, true, kEighteenDigits},
      {"1000000000000000000", kEighteenDigits, LeadingZeros::Allowed, false, 0},
      // 2^64 + 1 and 2^65: a loop that multiplies first and checks after wraps them to 1 and 0.
      {"18446744073709551617", kEighteenDigits, LeadingZeros::Allowed, false, 0},
      {"36893488147419103232", kEighteenDigits, LeadingZeros::Allowed, false, 0},
      {"18446744073709551615", ULLONG_MAX, LeadingZeros::Refused, true, ULLONG_MAX},
      {"18446744073709551616", ULLONG_MAX, LeadingZeros::Refused, false, 0},
      {"99999999999999999999999999", ULLONG_MAX, LeadingZeros::Allowed, false, 0},
      {"+5", kNineDigits, LeadingZeros::Allowed, false, 0},
      {"-0", kNineDigits, LeadingZeros::Allowed, false, 0},
      {" 5", kNineDigits, LeadingZeros::Allowed, false, 0},
      {"5 ", kNineDigits, LeadingZeros::Allowed, false, 0},
      {"12a", kNineDigits, LeadingZeros::Allowed, false, 0},
      {"1.0", kNineDigits, LeadingZeros::Allowed, false, 0},
      {"0x10", kNineDigits, LeadingZeros::Allowed, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " up to " + std::to_string(c.max) +
                 (c.zeros == LeadingZeros::Allowed ? ", zeros allowed" : ", zeros refused"));
    // Unlike the leading reader, which writes 0 on failure, a refused text must leave this 99 in
    // place.
    unsigned long long value = 99;
    EXPECT_EQ(wholeDecimalAtMost(c.text, c.max, c.zeros, value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : 99) << "a refused text leaves the value as it was";
  }
}

// The narrow forms take the maximum in their own type and never wrap into it.
TEST(Decimal, WholeTextIntoNarrowTypes) {
  // "4294967297" would wrap to 1 in 32 bits. It must be refused, with `section` left at 7.
  uint32_t section = 7;
  EXPECT_FALSE(wholeDecimalAtMost("4294967297", UINT32_MAX, LeadingZeros::Refused, section));  // 2^32 + 1
  EXPECT_EQ(section, 7u);
  EXPECT_TRUE(wholeDecimalAtMost("4294967295", UINT32_MAX, LeadingZeros::Refused, section));
  EXPECT_EQ(section, UINT32_MAX);
  // In 8 bits, 256 would wrap to 0 and is refused. "0255" passes only because leading zeros are
  // allowed and 255 fits exactly.
  uint8_t small = 7;
  EXPECT_FALSE(wholeDecimalAtMost("256", 255, LeadingZeros::Allowed, small));
  EXPECT_EQ(small, 7u);
  EXPECT_TRUE(wholeDecimalAtMost("0255", 255, LeadingZeros::Allowed, small));
  EXPECT_EQ(small, 255u);
}

}  // namespace
}  // namespace vorunda
