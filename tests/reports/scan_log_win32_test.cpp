// The scan log's times with the system's own date and time formats under Wine: the start
// and end lines and the duration, which is formatted as a time of day of 1 January 1601.
#include <gtest/gtest.h>

#include "utils/text.h"
#include "reports/scan_log.h"
#include "support/local_time_at.h"

namespace vorunda {
namespace {

TEST(ScanLogWin32, TimesInTheSystemFormats) {
  const struct {
    uint16_t langId;
    const char* start;
    const char* duration83;
    const char* durationLong;
  } cases[] = {
      {0x0409, "3/19/2010 23:16:44", "0:01:23", "26:03:04"},
      {0x0407, "19.3.2010 23:16:44", "00:01:23", "26:03:04"},
      {0x040C, "19/03/2010 23:16:44", "00:01:23", "26:03:04"},
  };
  DateTimeFormat& formats = systemDateTimeFormat();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.langId);
    EXPECT_EQ(toUtf8(scanTimeText(c.langId, at(2010, 3, 19, 23, 16, 44), formats)), c.start);
    EXPECT_EQ(toUtf8(scanDurationText(c.langId, at(2010, 3, 19, 23, 16, 44),
                                      at(2010, 3, 19, 23, 18, 7), formats)),
              c.duration83);
    EXPECT_EQ(toUtf8(scanDurationText(c.langId, at(2010, 3, 19, 23, 16, 44),
                                      at(2010, 3, 21, 1, 19, 48), formats)),
              c.durationLong);
  }
}

}  // namespace
}  // namespace vorunda
