// Conversions between calendar dates and file times, on one calendar rule.
#include "utils/file_time.h"

namespace vorunda {
namespace {

bool isLeapYear(uint64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned daysInMonth(uint64_t year, unsigned month) {
  static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // `month` must be 1 to 12; only February depends on the year.
  return (month == 2 && isLeapYear(year)) ? 29 : kDays[month - 1];
}

// Days from 1601-01-01 to the given date.
uint64_t daysSince1601(unsigned year, unsigned month, unsigned day) {
  uint64_t y = year - 1601;
  // Counting leap days as y/4 - y/100 + y/400 works because 1601 begins a 400-year cycle: for
  // 1701, y is 100 and 25 - 1 gives 24 leap days, since 1700 is not one.
  uint64_t days = y * 365 + y / 4 - y / 100 + y / 400;
  // Adds the months before this one, with February at 29 in a leap year.
  for (unsigned m = 1; m < month; ++m) days += daysInMonth(year, m);
  return days + day - 1;
}

}  // namespace

bool fileTimeFromSystemTime(unsigned year, unsigned month, unsigned day, unsigned hour,
                            unsigned minute, unsigned second, unsigned milliseconds,
                            uint64_t& fileTime) {
  // The month is checked before daysInMonth is called, so its table index stays within 0 to 11.
  if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 ||
      day > daysInMonth(year, month) || hour > 23 || minute > 59 || second > 59 ||
      milliseconds > 999)
    return false;
  // The ull factors keep every product in 64 bits.
  uint64_t seconds = daysSince1601(year, month, day) * 86400ull + hour * 3600ull +
                     minute * 60ull + second;
  // Example: 1601-01-02 00:00:00.000 is 86,400 seconds, so 864,000,000,000 units.
  fileTime = (seconds * 1000ull + milliseconds) * 10000ull;
  return true;
}

bool fileTimeOf(const LocalTime& time, uint64_t& fileTime) {
  return fileTimeFromSystemTime(time.year, time.month, time.day, time.hour, time.minute,
                                time.second, time.milliseconds, fileTime);
}

bool localTimeOf(uint64_t fileTime, LocalTime& time) {
  if (fileTime >= (uint64_t(1) << 63)) return false;
  const uint64_t milliseconds = fileTime / 10000;
  uint64_t days = milliseconds / 86400000;
  const uint64_t msOfDay = milliseconds % 86400000;

  LocalTime result;
  // Day 0 is a Monday, so adding one gives 1 for Monday with Sunday as 0.
  result.dayOfWeek = uint16_t((days + 1) % 7);  // 1 January 1601 was a Monday

  // Whole 400-year cycles (146,097 days each), then single years.
  uint64_t year = 1601 + (days / 146097) * 400;
  days %= 146097;
  // Fewer than 146,097 days remain after the cycles, so this loop runs at most 400 times.
  for (;;) {
    const uint64_t yearDays = isLeapYear(year) ? 366 : 365;
    if (days < yearDays) break;
    days -= yearDays;
    ++year;
  }
  unsigned month = 1;
  for (; days >= daysInMonth(year, month); ++month) days -= daysInMonth(year, month);
  result.year = uint16_t(year);
  result.month = uint16_t(month);
  // The remaining day count is zero-based.
  result.day = uint16_t(days + 1);
  // Example: 3,723,004 ms into the day gives 1:02:03.004.
  result.hour = uint16_t(msOfDay / 3600000);
  result.minute = uint16_t(msOfDay / 60000 % 60);
  result.second = uint16_t(msOfDay / 1000 % 60);
  result.milliseconds = uint16_t(msOfDay % 1000);
  time = result;
  return true;
}

}  // namespace vorunda
