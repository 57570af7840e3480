// Dates and times on the system's file-time scale (100-nanosecond units since 1 January
// 1601, proleptic Gregorian calendar), both ways: the portable forms of
// SystemTimeToFileTime and FileTimeToSystemTime, for the update stamps' order, the log's
// duration and the reminder's run time.
#pragma once

#include <cstdint>

namespace vorunda {

// A local date and time with the fields of a SYSTEMTIME.
struct LocalTime {
  uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0;
  uint16_t hour = 0, minute = 0, second = 0, milliseconds = 0;
};

// 100-nanosecond units of one second and of one day.
inline constexpr uint64_t kFileTimeUnitsPerSecond = 10000000ull;
inline constexpr uint64_t kFileTimeUnitsPerDay = 86400ull * kFileTimeUnitsPerSecond;

// SystemTimeToFileTime of the given fields: false, `fileTime` untouched, for a field out
// of range (a year outside 1601..30827, 31 April, hour 24, ...).
bool fileTimeFromSystemTime(unsigned year, unsigned month, unsigned day, unsigned hour,
                            unsigned minute, unsigned second, unsigned milliseconds,
                            uint64_t& fileTime);

// The same for a LocalTime (the day of week is ignored).
bool fileTimeOf(const LocalTime& time, uint64_t& fileTime);

// FileTimeToSystemTime, day of week included (0 Sunday). False, `time` untouched, for a
// file time of 2^63 or more, which the system refuses as well.
bool localTimeOf(uint64_t fileTime, LocalTime& time);

}  // namespace vorunda
