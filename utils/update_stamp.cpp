// UpdateStamp text form and point in time.
#include "utils/update_stamp.h"

#include <cstdio>

#include "utils/text.h"

namespace vorunda {
namespace {

bool isLeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned daysInMonth(unsigned year, unsigned month) {
  static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (month == 2 && isLeapYear(year)) ? 29 : kDays[month - 1];
}

// Days from 1601-01-01 to the given date of the proleptic Gregorian calendar.
uint64_t daysSince1601(unsigned year, unsigned month, unsigned day) {
  uint64_t y = year - 1601;
  uint64_t days = y * 365 + y / 4 - y / 100 + y / 400;
  for (unsigned m = 1; m < month; ++m) days += daysInMonth(year, m);
  return days + day - 1;
}

}  // namespace

bool fileTimeFromSystemTime(unsigned year, unsigned month, unsigned day, unsigned hour,
                            unsigned minute, unsigned second, unsigned milliseconds,
                            uint64_t& fileTime) {
  if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 ||
      day > daysInMonth(year, month) || hour > 23 || minute > 59 || second > 59 ||
      milliseconds > 999)
    return false;
  uint64_t seconds = daysSince1601(year, month, day) * 86400ull + hour * 3600ull +
                     minute * 60ull + second;
  fileTime = (seconds * 1000ull + milliseconds) * 10000ull;
  return true;
}

std::u16string UpdateStamp::text() const {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02u%02u%02u-%02u%02u%02u", unsigned(year),
                unsigned(month), unsigned(day), unsigned(hour), unsigned(minute),
                unsigned(second));
  return fromAscii(buffer);
}

uint64_t UpdateStamp::pointInTime() const {
  uint64_t fileTime = 0;
  if (!fileTimeFromSystemTime(2000u + year, month, day, hour, minute, second, 0, fileTime))
    return 0;
  return fileTime;
}

}  // namespace vorunda
