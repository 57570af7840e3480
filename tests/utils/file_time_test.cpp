// Dates on the file-time scale: the portable conversions both ways.
#include "utils/file_time.h"

#include <gtest/gtest.h>
#include "support/local_time_at.h"

namespace vorunda {
namespace {

TEST(FileTime, KnownPointsAndDaysOfWeek) {
  const struct {
    LocalTime time;
    uint64_t fileTime;
    uint16_t dayOfWeek;
  } cases[] = {
      {at(1601, 1, 1), 0, 1},                                   // a Monday
      {at(1601, 1, 1, 0, 0, 0, 1), 10000, 1},
      {at(1970, 1, 1), 116444736000000000ull, 4},               // the Unix epoch, a Thursday
      {at(2010, 3, 19, 23, 16, 44), 129135142040000000ull, 5},  // a Friday
      {at(2000, 2, 29, 12), 125962992000000000ull, 2},          // leap day of a century year
      {at(2100, 3, 1), 157520160000000000ull, 1},               // 2100 has no 29 February
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileTime);
    uint64_t fileTime = 1;
    ASSERT_TRUE(fileTimeOf(c.time, fileTime));
    EXPECT_EQ(fileTime, c.fileTime);
    LocalTime back;
    ASSERT_TRUE(localTimeOf(c.fileTime, back));
    EXPECT_EQ(back.year, c.time.year);
    EXPECT_EQ(back.month, c.time.month);
    EXPECT_EQ(back.day, c.time.day);
    EXPECT_EQ(back.hour, c.time.hour);
    EXPECT_EQ(back.minute, c.time.minute);
    EXPECT_EQ(back.second, c.time.second);
    EXPECT_EQ(back.milliseconds, c.time.milliseconds);
    EXPECT_EQ(back.dayOfWeek, c.dayOfWeek);
  }
}

// Every day from 1601 to 2500 comes back as itself, and consecutive days are one day of
// file time apart: this walks every month length and every leap rule.
TEST(FileTime, EveryDayRoundTrips) {
  uint64_t expected = 0;
  LocalTime day = at(1601, 1, 1, 0, 0, 0);
  for (uint64_t n = 0; day.year <= 2500; ++n) {
    uint64_t fileTime = 0;
    ASSERT_TRUE(fileTimeOf(day, fileTime)) << day.year << "-" << day.month << "-" << day.day;
    ASSERT_EQ(fileTime, expected);
    LocalTime back;
    ASSERT_TRUE(localTimeOf(fileTime + kFileTimeUnitsPerDay - 1, back));
    ASSERT_EQ(back.year, day.year);
    ASSERT_EQ(back.month, day.month);
    ASSERT_EQ(back.day, day.day);
    ASSERT_EQ(back.dayOfWeek, (n + 1) % 7);
    ASSERT_TRUE(localTimeOf(fileTime + kFileTimeUnitsPerDay, day));
    expected += kFileTimeUnitsPerDay;
  }
}

TEST(FileTime, RefusedValues) {
  uint64_t fileTime = 7;
  EXPECT_FALSE(fileTimeOf(at(2010, 2, 29), fileTime));
  EXPECT_FALSE(fileTimeOf(at(1600, 12, 31), fileTime));
  EXPECT_FALSE(fileTimeOf(at(2010, 1, 1, 24), fileTime));
  EXPECT_EQ(fileTime, 7u);

  LocalTime time = at(1999, 9, 9);
  EXPECT_FALSE(localTimeOf(uint64_t(1) << 63, time));
  EXPECT_EQ(time.year, 1999);
  ASSERT_TRUE(localTimeOf((uint64_t(1) << 63) - 1, time));
  EXPECT_EQ(time.year, 30828);
}

}  // namespace
}  // namespace vorunda
