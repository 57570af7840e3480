// UpdateStamp: text form, point in time and comparison.
#include <gtest/gtest.h>

#include "utils/text.h"
#include "utils/update_stamp.h"

namespace vorunda {
namespace {

// The stamp prints as six two-digit fields, YYMMDD-hhmmss, each padded with a zero. This holds
// even for the default stamp, whose fields are all zero.
TEST(UpdateStamp, TextForm) {
  EXPECT_EQ((UpdateStamp{10, 3, 19, 23, 16, 44}.text()), u"100319-231644");
  EXPECT_EQ((UpdateStamp{0, 1, 2, 3, 4, 5}.text()), u"000102-030405");
  EXPECT_EQ((UpdateStamp{}.text()), u"000000-000000");
}

// The point is counted in file-time units of 100 ns since 1601: 12,913,514,204 s × 10^7. The year
// field counts from 2000, so 10 is 2010 and 0 is 2000.
TEST(UpdateStamp, PointInTime) {
  // 2010-03-19 23:16:44 is 12,913,514,204 seconds after 1601-01-01.
  EXPECT_EQ((UpdateStamp{10, 3, 19, 23, 16, 44}.pointInTime()), 129135142040000000ull);
  // 2000-01-01 00:00:00.
  EXPECT_EQ((UpdateStamp{0, 1, 1, 0, 0, 0}.pointInTime()), 125911584000000000ull);
  // Each of these stamps has a field out of range, such as month 0 or 13, 31 April, 29 February
  // 2010, day 0, hour 24 or minute 60. Each must give point 0.
  const UpdateStamp invalid[] = {
      {10, 0, 19, 0, 0, 0},  {10, 13, 1, 0, 0, 0}, {10, 4, 31, 0, 0, 0},
      {10, 2, 29, 0, 0, 0},  {10, 1, 0, 0, 0, 0},  {10, 1, 1, 24, 0, 0},
      {10, 1, 1, 0, 60, 0},  {10, 1, 1, 0, 0, 60}, {},
  };
  for (const auto& stamp : invalid) {
    SCOPED_TRACE(toUtf8(stamp.text()));
    EXPECT_EQ(stamp.pointInTime(), 0u);
  }
  EXPECT_NE((UpdateStamp{12, 2, 29, 0, 0, 0}.pointInTime()), 0u);  // leap year
  // Year 100 is 2100, a century year that is not a leap year.
  EXPECT_EQ((UpdateStamp{100, 2, 29, 0, 0, 0}.pointInTime()), 0u);  // 2100 is not
}

// Stamps compare by pointInTime. An invalid stamp therefore counts as point 0, earlier than any
// valid one.
TEST(UpdateStamp, ComparedAsPointsInTime) {
  const UpdateStamp base{10, 3, 19, 23, 16, 44};
  EXPECT_TRUE((UpdateStamp{10, 3, 19, 23, 16, 45}.isLaterThan(base)));
  EXPECT_TRUE((UpdateStamp{11, 1, 1, 0, 0, 0}.isLaterThan(base)));
  EXPECT_FALSE(base.isLaterThan(base));
  EXPECT_FALSE((UpdateStamp{9, 12, 31, 23, 59, 59}.isLaterThan(base)));
  // An invalid stamp is the earliest point in time, whatever its fields say.
  EXPECT_FALSE((UpdateStamp{99, 13, 1, 0, 0, 0}.isLaterThan(base)));
  EXPECT_TRUE(base.isLaterThan(UpdateStamp{99, 13, 1, 0, 0, 0}));
}

}  // namespace
}  // namespace vorunda
