// Conversions between LocalTime and file times on the proleptic Gregorian calendar.
#include "reports/file_time.h"

#include "utils/update_stamp.h"

namespace vorunda {
namespace {

bool isLeapYear(uint64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

// The day of week is not passed on, so any value there is ignored.
bool fileTimeOf(const LocalTime& time, uint64_t& fileTime) {
  return fileTimeFromSystemTime(time.year, time.month, time.day, time.hour, time.minute,
                                time.second, time.milliseconds, fileTime);
}

bool localTimeOf(uint64_t fileTime, LocalTime& time) {
  if (fileTime >= (uint64_t(1) << 63)) return false;
  // Units below one millisecond are dropped.
  const uint64_t milliseconds = fileTime / 10000;
  uint64_t days = milliseconds / 86400000;
  const uint64_t msOfDay = milliseconds % 86400000;

  LocalTime result;
  // Day 0 is a Monday, so (0 + 1) % 7 gives 1, with 0 for Sunday.
  result.dayOfWeek = uint16_t((days + 1) % 7);  // 1 January 1601 was a Monday

  // Whole 400-year cycles (146,097 days each), then single years.
  uint64_t year = 1601 + (days / 146097) * 400;
  // Each 400-year cycle from 1601 has the same leap pattern, so the year loop below runs fewer
  // than 400 times.
  days %= 146097;
  for (;;) {
    const uint64_t yearDays = isLeapYear(year) ? 366 : 365;
    if (days < yearDays) break;
    days -= yearDays;
    ++year;
  }
  static constexpr uint8_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  unsigned month = 1;
  // Example: 1,154 days pass 1601 to 1603 (1,095 days), leaving 59 in leap year 1604; January
  // takes 31, and 28 < 29 stops in February, giving 29 February 1604.
  for (;; ++month) {
    const uint64_t monthDays = kMonthDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
    if (days < monthDays) break;
    days -= monthDays;
  }
  result.year = uint16_t(year);
  result.month = uint16_t(month);
  result.day = uint16_t(days + 1);
  result.hour = uint16_t(msOfDay / 3600000);
  result.minute = uint16_t(msOfDay / 60000 % 60);
  result.second = uint16_t(msOfDay / 1000 % 60);
  result.milliseconds = uint16_t(msOfDay % 1000);
  time = result;
  return true;
}

}  // namespace vorunda
