// UpdateStamp: the build date of shipped data, as CONFIG and the update server write it
// ("100319-231644": year within the century, month, day, then hour, minute, second).
#pragma once

#include <cstdint>
#include <string>

namespace vorunda {

struct UpdateStamp {
  uint8_t year = 0;  // years since 2000
  uint8_t month = 0;
  uint8_t day = 0;
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;

  // The 13-character text form, two decimal digits a field ("%02u", so a field above 99
  // prints three digits, as the C format would).
  std::u16string text() const;

  // The stamp as a Windows file time (100 ns units since 1601), filled as a SYSTEMTIME
  // with year 2000 + year, day of week 0 and milliseconds 0. A stamp that is no valid
  // date and time (month 0, 31 April, hour 24, ...) is 0, the earliest point in time.
  uint64_t pointInTime() const;

  bool isLaterThan(const UpdateStamp& other) const { return pointInTime() > other.pointInTime(); }
};

}  // namespace vorunda
