// What reaches the operator: texts without control characters, and one line per cause
// and interval.
#include <gtest/gtest.h>

#include "server/operator_log.h"

namespace vorunda::server {
namespace {

// The cases fix the rule printable keeps: C0 controls, DEL, the UTF-8 form of a C1 control and
// every byte of a stray, overlong, surrogate or cut-off UTF-8 sequence become \xNN in lower-case
// hexadecimal. Valid letters beyond ASCII and the no-break space pass unchanged.
TEST(OperatorLog, PrintableEscapesControlsAndBrokenUtf8) {
  struct Case {
    const char* why;
    std::string in, out;
  } cases[] = {
      {"plain", "Windows 6.1 en-us", "Windows 6.1 en-us"},
      {"line break and escape sequence", "a\r\nb\x1b[31m", "a\\x0d\\x0ab\\x1b[31m"},
      {"NUL and DEL", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
      {"C1 control as UTF-8", "x\xC2\x9By", "x\\xc2\\x9by"},
      {"letters beyond ASCII stay", "D\xC3\xA9mo \xE2\x82\xAC", "D\xC3\xA9mo \xE2\x82\xAC"},
      {"no-break space stays", "a\xC2\xA0" "b", "a\xC2\xA0" "b"},
      {"lone continuation byte", "a\x80" "b", "a\\x80b"},
      {"overlong slash", "\xC0\xAF", "\\xc0\\xaf"},
      {"surrogate in UTF-8", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
      {"sequence cut at the end", "ab\xE2\x82", "ab\\xe2\\x82"},
      {"backslash doubled, so an escape cannot be faked", "\\x0a", "\\\\x0a"},
  };
  for (const Case& c : cases) EXPECT_EQ(printable(c.in), c.out) << c.why;
}

TEST(OperatorLog, OneLinePerCauseAndIntervalWithTheCountLeftOut) {
  std::vector<std::string> lines;
  OperatorLog::Clock::time_point now{};
  // The sink collects the emitted lines and the clock is the hand-moved `now`, so the 10-second
  // interval is crossed at exact points.
  OperatorLog log(std::chrono::seconds(10), [&](const std::string& line) { lines.push_back(line); },
                  [&] { return now; });
  EXPECT_TRUE(log.report("lookup", "database is locked"));
  for (int i = 0; i < 1000; ++i) EXPECT_FALSE(log.report("lookup", "database is locked"));
  // The newline in this text comes out escaped as \x0a in its line.
  EXPECT_TRUE(log.report("statistics", "disk full\n"));  // another cause has its own interval
  now += std::chrono::seconds(9);
  // At 9 s the interval has not yet passed, so this report is held back too. That makes 1000 + 1 =
  // 1001 held back since the first line.
  EXPECT_FALSE(log.report("lookup", "database is locked"));
  now += std::chrono::seconds(2);
  // At 11 s the interval has passed, so a line is written again and carries the 1001 reports held
  // back before it.
  EXPECT_TRUE(log.report("lookup", "database is locked"));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "vorunda-server: lookup: database is locked",
                       "vorunda-server: statistics: disk full\\x0a",
                       "vorunda-server: lookup: database is locked (1001 more since the last line of this kind)",
                   }));
}

}  // namespace
}  // namespace vorunda::server
