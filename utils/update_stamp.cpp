// UpdateStamp text form and point in time.
#include "utils/update_stamp.h"

#include <cstdio>

#include "utils/file_time.h"
#include "utils/text.h"

namespace vorunda {

std::u16string UpdateStamp::text() const {
  char buffer[32];
  // Each uint8_t field prints at most three digits, so 32 bytes always hold the result; year 10,
  // month 3, day 19, 23:16:44 gives "100319-231644".
  std::snprintf(buffer, sizeof buffer, "%02u%02u%02u-%02u%02u%02u", unsigned(year),
                unsigned(month), unsigned(day), unsigned(hour), unsigned(minute),
                unsigned(second));
  return fromAscii(buffer);
}

uint64_t UpdateStamp::pointInTime() const {
  uint64_t fileTime = 0;
  // A failed conversion yields 0, so isLaterThan ranks an invalid stamp before every valid one.
  if (!fileTimeFromSystemTime(2000u + year, month, day, hour, minute, second, 0, fileTime))
    return 0;
  return fileTime;
}

}  // namespace vorunda
