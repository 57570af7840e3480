// The one placeholder substitution of the string tables' texts: the first conversion of
// its kind takes the value, "%%" is a percent sign, anything else stays as written.
#include <gtest/gtest.h>

#include <cstdint>

#include "utils/placeholders.h"
#include "utils/text.h"

namespace vorunda {
namespace {

TEST(Placeholders, FormatCountAndText) {
  struct Case {
    const char16_t* format;
    int32_t value;
    const char* expected;
  } cases[] = {
      {u"Processes scanned: %d", 0, "Processes scanned: 0"},
      {u"%d", -5, "-5"},
      {u"%d%%", 50, "50%"},
      {u"%d and %d", 7, "7 and %d"},     // only the first conversion takes the value
      {u"%s: %d", 3, "%s: 3"},           // a stray conversion is kept, not read
      {u"100%", 1, "100%"},              // a lone percent sign at the end
      {u"no count", 9, "no count"},
      {u"%%d of %d", 2, "%d of 2"},      // an escaped percent sign starts no conversion
  };
  for (const Case& c : cases)
    EXPECT_EQ(toUtf8(formatCount(c.format, c.value)), c.expected) << toUtf8(c.format);
  // Counts are unsigned but printed as %d prints them.
  EXPECT_EQ(toUtf8(formatCount(u"%d", int32_t(4294967295u))), "-1");
  EXPECT_EQ(toUtf8(formatText(u"data of %s, 100%%", u"19.03.2010 23:16")),
            "data of 19.03.2010 23:16, 100%");
}

TEST(Placeholders, TextPlaceholder) {
  EXPECT_EQ(formatText(u"Vorunda - Version %s", u"1.0.0.4"), u"Vorunda - Version 1.0.0.4");
  EXPECT_EQ(formatText(u"%s and %s", u"x"), u"x and %s");
  EXPECT_EQ(formatText(u"no placeholder", u"x"), u"no placeholder");
  EXPECT_EQ(formatText(u"ends in %", u"x"), u"ends in %");
  EXPECT_EQ(formatText(u"%%s is %s", u"x"), u"%s is x");
}

}  // namespace
}  // namespace vorunda
