// The text module: the two decoding policies (Windows' Windows-1252, strict UTF-8), the
// lenient UTF-8 reader, the Windows-1252 encoder and the UTF-16 -> UTF-8 direction.
#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <string>

#include "utils/text.h"

namespace vorunda {
namespace {

TEST(Text, Windows1252DecodedAsWindowsDoes) {
  struct Case {
    unsigned char byte;
    char16_t unit;
  };
  const Case cases[] = {
      {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081},
      {0x82, 0x201A}, {0x8D, 0x008D}, {0x8E, 0x017D}, {0x8F, 0x008F}, {0x90, 0x0090},
      {0x91, 0x2018}, {0x9C, 0x0153}, {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0},
      {0xE9, 0x00E9}, {0xFF, 0x00FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.byte));
    EXPECT_EQ(windows1252ToUtf16(std::string(1, char(c.byte))), std::u16string(1, c.unit));
  }
  EXPECT_EQ(windows1252ToUtf16("a\x80z"), u"a\u20ACz");
}

#ifdef _WIN32
// The same 256 bytes through the system's own code page 1252 tables.
TEST(Text, Windows1252MatchesTheSystem) {
  for (int b = 0; b < 256; ++b) {
    const char byte = char(b);
    wchar_t unit = 0;
    ASSERT_EQ(MultiByteToWideChar(1252, 0, &byte, 1, &unit, 1), 1);
    EXPECT_EQ(windows1252ToUtf16(std::string(1, byte)), std::u16string(1, char16_t(unit))) << b;
  }
}
#endif

// One table for the strict and the lenient UTF-8 reader: `strictOk` says whether the strict
// policy takes the text, `lenient` is what the lenient reader makes of it.
TEST(Text, Utf8StrictAndLenient) {
  struct Case {
    const char* what;
    std::string utf8;
    bool strictOk;
    std::u16string lenient;
  };
  const Case cases[] = {
      {"ascii", "abc", true, u"abc"},
      {"two bytes", "\xC3\xA9", true, u"\u00E9"},
      {"three bytes", "\xE2\x82\xAC", true, u"\u20AC"},
      {"four bytes", "\xF0\x9F\x98\x80", true, u"\U0001F600"},
      {"highest code point", "\xF4\x8F\xBF\xBF", true, u"\U0010FFFF"},
      {"empty", "", true, u""},
      {"overlong slash", "\xC0\xAF", false, u"\uFFFD\uFFFD"},
      {"overlong nul", "\xC0\x80", false, u"\uFFFD\uFFFD"},
      {"overlong three bytes", "\xE0\x80\xAF", false, u"\uFFFD\uFFFD\uFFFD"},
      {"overlong four bytes", "\xF0\x80\x80\xAF", false, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", false, u"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"lone continuation", "a\x80z", false, u"a\uFFFDz"},
      {"bad lead", "\xFFz", false, u"\uFFFDz"},
      {"bad continuation", "\xC3(", false, u"\uFFFD("},
      {"truncated at the end", "a\xE2\x82", false, u"a\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::u16string strict;
    EXPECT_EQ(utf8ToUtf16Strict(c.utf8, strict), c.strictOk);
    if (c.strictOk) {
      EXPECT_EQ(strict, c.lenient);
      EXPECT_EQ(toUtf8(strict), c.utf8);  // and back
    }
    EXPECT_EQ(fromUtf8(c.utf8), c.lenient);
  }
}

TEST(Text, Windows1252Encoding) {
  struct Case {
    std::u16string text;
    bool ok;
    std::string bytes;
  };
  const Case cases[] = {
      {u"plain", true, "plain"},
      {u"\u20AC \u00E9 \u0178 \u2122", true, "\x80 \xE9 \x9F \x99"},
      {u"\u0081", false, ""},  // the C1 control of an unassigned byte has no byte
      {u"\u009D", false, ""},
      {u"\u0100", false, ""},
      {u"\u4E2D", false, ""},
      {u"\U0001F600", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.text));
    std::string bytes;
    EXPECT_EQ(utf16ToWindows1252(c.text, bytes), c.ok);
    if (c.ok) EXPECT_EQ(bytes, c.bytes);
  }
  // Every assigned byte survives the round trip.
  for (int b = 0; b < 256; ++b) {
    if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
    std::string bytes;
    ASSERT_TRUE(utf16ToWindows1252(windows1252ToUtf16(std::string(1, char(b))), bytes)) << b;
    EXPECT_EQ(bytes, std::string(1, char(b)));
  }
}

TEST(Text, Utf16ToUtf8AndLittleEndianUnits) {
  struct Case {
    std::u16string text;
    std::string utf8;
  };
  const Case cases[] = {
      {u"a\u00E9\u20AC", "a\xC3\xA9\xE2\x82\xAC"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {std::u16string(1, char16_t(0xD800)), "\xEF\xBF\xBD"},  // unpaired high surrogate
      {std::u16string(1, char16_t(0xDC00)) + u"x", "\xEF\xBF\xBDx"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toUtf8(c.text), c.utf8);
    const std::string le = utf16leBytes(c.text);
    std::string appended = "<";
    appendUtf16leAsUtf8(reinterpret_cast<const unsigned char*>(le.data()), c.text.size(), appended);
    EXPECT_EQ(appended, "<" + c.utf8);
  }
}

}  // namespace
}  // namespace vorunda
