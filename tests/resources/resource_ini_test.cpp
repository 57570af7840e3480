// ResourceIni: section search, key search, escapes, the fixed-value cut, integers, and
// loading a resource's bytes.
#include "resources/resource_ini.h"

#include <gtest/gtest.h>

#include <climits>

#include "utils/text.h"
#include "resources/memory_resources.h"

namespace vorunda {
namespace {

using namespace std::string_literals;

std::u16string repeated(char16_t unit, size_t count) { return std::u16string(count, unit); }

// A string lookup: what readValue and readFixedValue store for section/key in text.
struct StringCase {
  const char* name;
  std::u16string text;
  std::u16string section;
  std::u16string key;
  // When false, both reads must return 0 and leave their outputs as "untouched".
  bool found;
  std::u16string value;  // the whole value, as readValue stores it
};

// 300 units is longer than the 259 units a fixed value or a matching name can hold.
const std::u16string kLong300 = repeated(u'v', 300);
const std::u16string kName300 = repeated(u'k', 300);

// Keys and section names match only in ASCII case; the key search starts after the section's
// header but runs on past later headers, starts from the top when the section is missing, and does
// not trim blanks around "=".
const StringCase kStringCases[] = {
    {"byte_order_mark_before_first_header", u"\uFEFF[General]\r\nRefer=vorunda\r\n", u"General",
     u"Refer", true, u"vorunda"},
    {"lookup_Ok_finds_line_OK", u"[connection]\r\nTitle=No\r\nOK=OK\r\n", u"connection", u"Ok",
     true, u"OK"},
    {"lookup_Title_finds_line_title", u"[log]\r\ntitle=Vorunda - Version %s\r\n", u"log", u"Title",
     true, u"Vorunda - Version %s"},
    {"section_name_case_folded", u"[LOG]\r\nTitle=x\r\n", u"Log", u"Title", true, u"x"},
    {"non_ascii_letters_not_folded", u"[s]\r\n\u00e4=1\r\n", u"s", u"\u00c4", false, u""},
    {"key_only_in_later_section", u"[a]\r\nx=1\r\n[b]\r\nk=later\r\n", u"a", u"k", true, u"later"},
    {"key_only_in_earlier_section", u"[a]\r\nk=early\r\n[b]\r\nx=1\r\n", u"b", u"k", false, u""},
    {"first_line_after_header_wins", u"[a]\r\nk=one\r\n[b]\r\nk=two\r\nk=three\r\n", u"b", u"k",
     true, u"two"},
    {"missing_section_reads_first_anywhere", u"[a]\r\nk=one\r\n[b]\r\nk=two\r\n", u"zzz", u"k",
     true, u"one"},
    {"blanks_around_equals_not_the_key", u"[s]\r\nKey = value\r\n", u"s", u"Key", false, u""},
    {"blanks_around_equals_belong_to_name_and_value", u"[s]\r\nKey = value\r\n", u"s", u"Key ",
     true, u" value"},
    {"line_without_equals_skipped", u"[s]\r\n; a note\r\nk\r\nk=v\r\n", u"s", u"k", true, u"v"},
    {"empty_value_is_found", u"[s]\r\nk=\r\nk=later\r\n", u"s", u"k", true, u""},
    {"escape_cr_lf", u"[s]\r\nk=a\\r\\nb\r\n", u"s", u"k", true, u"a\r\nb"},
    {"escape_upper_case", u"[s]\r\nk=a\\R\\Nb\r\n", u"s", u"k", true, u"a\r\nb"},
    {"escape_backslash", u"[s]\r\nk=a\\\\b\r\n", u"s", u"k", true, u"a\\b"},
    {"escape_other_unit", u"[s]\r\nk=a\\tb\r\n", u"s", u"k", true, u"atb"},
    {"backslash_ends_text", u"[s]\r\nk=a\\", u"s", u"k", true, u"a\\"},
    {"backslash_takes_line_break", u"[s]\r\nk=a\\\r\nb=c\r\n", u"s", u"k", true, u"a\r"},
    {"last_line_without_line_break", u"[s]\r\nx=1\r\nk=end", u"s", u"k", true, u"end"},
    {"zero_unit_ends_value", u"[s]\r\nk=ab\0cd\r\n"s, u"s", u"k", true, u"ab"},
    {"lone_cr_and_lf_separate_lines", u"[s]\rx=1\nk=v\rj=2", u"s", u"k", true, u"v"},
    {"bracket_in_value_swallows_next_header", u"[a]\r\nk=from-a\r\nx=[b\r\n[s]\r\nk=from-s\r\n",
     u"s", u"k", true, u"from-a"},
    {"header_without_line_feed_searches_from_start", u"k=first\r\n[s]", u"s", u"k", true, u"first"},
    {"value_of_300_units", u"[s]\r\nk=" + kLong300 + u"\r\n", u"s", u"k", true, kLong300},
    {"key_of_300_units_in_text_matches_nothing", u"[s]\r\n" + kName300 + u"=v\r\n", u"s", kName300,
     false, u""},
    {"key_of_300_units_does_not_match_by_its_start", u"[s]\r\n" + kName300 + u"=v\r\n", u"s",
     repeated(u'k', 259), false, u""},
    {"key_of_259_units_matches", u"[s]\r\n" + repeated(u'k', 259) + u"=v\r\n", u"s",
     repeated(u'K', 259), true, u"v"},
    {"section_of_300_units_in_text_matches_nothing",
     u"k=outside\r\n[" + kName300 + u"]\r\nk=inside\r\n", kName300, u"k", true, u"outside"},
    {"empty_text", u"", u"s", u"k", false, u""},
};

TEST(ResourceIni, StringLookups) {
  for (const auto& c : kStringCases) {
    SCOPED_TRACE(c.name);
    std::u16string value = u"untouched";
    // Both reads get the same case, so any difference between them comes from the 259-unit cut
    // alone.
    const size_t length = readValue(c.text, c.section, c.key, value);
    std::u16string fixed = u"untouched";
    const size_t fixedLength = readFixedValue(c.text, c.section, c.key, fixed);
    // A missing key must not write to either output, so the "untouched" start value must survive.
    if (!c.found) {
      EXPECT_EQ(length, 0u);
      EXPECT_EQ(value, u"untouched");
      EXPECT_EQ(fixedLength, 0u);
      EXPECT_EQ(fixed, u"untouched");
      continue;
    }
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(length, c.value.size());
    // The fixed reading is the whole value cut to at most 259 units; a shorter value, such as
    // "vorunda", is kept whole.
    const std::u16string cut = c.value.substr(0, 259);
    EXPECT_EQ(fixed, cut);
    EXPECT_EQ(fixedLength, cut.size());
  }
}

TEST(ResourceIni, FixedValueKeepsFirst259Units) {
  std::u16string value;
  // The letters cycle A to Z over 300 units, so a cut one unit off would give a different string.
  for (char16_t i = 0; i < 300; ++i) value.push_back(char16_t(u'A' + i % 26));
  std::u16string out;
  EXPECT_EQ(readFixedValue(u"[s]\r\nk=" + value + u"\r\n", u"s", u"k", out), 259u);
  EXPECT_EQ(out, value.substr(0, 259));
  // Escapes count as one stored unit each.
  EXPECT_EQ(readFixedValue(u"[s]\r\nk=" + repeated(u'a', 258) + u"\\n\\nzz", u"s", u"k", out),
            259u);
  // 258 'a' units plus the line feed from the first escape make 259 stored units, so the second
  // escape and "zz" are dropped.
  EXPECT_EQ(out, repeated(u'a', 258) + u"\n");
}

TEST(ResourceIni, FindSection) {
  const struct {
    const char* name;
    std::u16string text;
    std::u16string section;
    size_t expected;
  } cases[] = {
      {"after_byte_order_mark", u"\uFEFF[General]\r\nk=v", u"General", 11},
      {"second_header", u"[a]\r\n[GUI]\r\n", u"gui", 11},
      {"lone_lf", u"[a]\nk=v", u"a", 3},
      {"lf_found_past_other_text", u"[a] x\r\n", u"a", 6},
      {"no_line_feed_after_header", u"[a]\r", u"a", 0},
      {"unclosed_header", u"[abc", u"abc", 0},
      {"missing", u"[a]\r\n", u"b", 0},
      {"empty_text", u"", u"a", 0},
      {"name_across_lines", u"[a\r\nb]\r\n", u"a\r\nb", 7},
  };
  // A result of 0 also means not found, since a header's line feed can never sit at index 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(findSection(c.text, c.section), c.expected);
  }
}

// readGuiInteger looks only in [GUI]: it skips leading blanks, takes one sign and the digits after
// it, stops at the first other unit, and saturates to the int32_t range.
TEST(ResourceIni, GuiIntegers) {
  // Sixteen digits, one unit more than the longest value converted in these cases.
  const std::u16string sixteen = u"1234567890123456";
  const struct {
    const char* name;
    std::u16string text;
    bool found;
    int32_t expected;  // with the target starting at 7
  } cases[] = {
      {"plain", u"[GUI]\r\nk=765\r\n", true, 765},
      {"sign_then_digits_then_letters", u"[GUI]\r\nk=-12abc\r\n", true, -12},
      {"empty_value", u"[GUI]\r\nk=\r\n", true, 0},
      {"no_digits", u"[GUI]\r\nk=Center\r\n", true, 0},
      {"leading_blanks_and_plus", u"[GUI]\r\nk= \t+42\r\n", true, 42},
      {"blank_after_sign", u"[GUI]\r\nk=- 5\r\n", true, 0},
      {"escape_not_resolved", u"[GUI]\r\nk=1\\n2\r\n", true, 1},
      {"saturates_high", u"[GUI]\r\nk=2147483648\r\n", true, INT32_MAX},
      {"saturates_low", u"[GUI]\r\nk=-2147483649\r\n", true, INT32_MIN},
      {"lowest", u"[GUI]\r\nk=-2147483648\r\n", true, INT32_MIN},
      {"fifteen_units_converted", u"[GUI]\r\nk=-00000000000042\r\n", true, -42},
      {"fifteen_digits_saturate", u"[GUI]\r\nk=999999999999999\r\n", true, INT32_MAX},
      {"sixteen_units_left_alone", u"[GUI]\r\nk=" + sixteen + u"\r\n", true, 7},
      {"sixteen_units_ending_text_give_0", u"[GUI]\r\nk=" + sixteen, true, 0},
      {"seventeen_units_ending_text_left_alone", u"[GUI]\r\nk=" + sixteen + u"7", true, 7},
      {"twenty_digits_left_alone", u"[GUI]\r\nk=12345678901234567890\r\nj=1\r\n", true, 7},
      {"value_after_its_zero_unit_ignored",
       u"[GUI]\r\nk=12\0"
       u"34\r\n"s,
       true, 12},
      {"only_after_GUI_header", u"[General]\r\nk=1\r\n[GUI]\r\nk=2\r\n", true, 2},
      {"missing_key", u"[GUI]\r\nj=1\r\n", false, 7},
      {"last_line_without_line_break", u"[GUI]\r\nk=31", true, 31},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting at 7 tells a value that was left alone apart from one that was set to 0.
    int32_t value = 7;
    // The result says whether the key was found, even where the target stays 7, as in the
    // sixteen-unit case.
    EXPECT_EQ(readGuiInteger(c.text, u"k", value), c.found);
    EXPECT_EQ(value, c.expected);
  }
}

// loadUtf16Resource takes the bytes in pairs; it keeps a byte-order mark as the unit U+FEFF and
// drops an odd last byte.
TEST(ResourceIni, LoadKeepsUnitsAsStored) {
  MemoryResources resources;
  // Byte-order mark, "[a]" and an odd trailing byte that is dropped.
  resources.add(u"CONFIG", u"IDR_ODD", 0x0409, {0xFF, 0xFE, '[', 0, 'a', 0, ']', 0, 0x41});
  // An empty resource and a missing one both load as "".
  resources.add(u"CONFIG", u"IDR_EMPTY", 0x0409, {});
  EXPECT_EQ(loadUtf16Resource(resources, u"CONFIG", u"IDR_ODD"), u"\uFEFF[a]");
  EXPECT_EQ(loadUtf16Resource(resources, u"CONFIG", u"IDR_EMPTY"), u"");
  EXPECT_EQ(loadUtf16Resource(resources, u"CONFIG", u"IDR_MISSING"), u"");
  // Units are little-endian: the high byte comes second.
  resources.add(u"CONFIG", u"IDR_HIGH", 0x0409, {0xE4, 0x00, 0xAC, 0x20});
  // 0xE4 0x00 gives U+00E4 and 0xAC 0x20 gives U+20AC.
  EXPECT_EQ(loadUtf16Resource(resources, u"CONFIG", u"IDR_HIGH"), u"\u00e4\u20ac");
}

}  // namespace
}  // namespace vorunda
