// Local times on the system's file-time scale (100-nanosecond units since 1 January 1601),
// for the arithmetic of the log's duration and the reminder's run time. The conversions
// are the portable forms of SystemTimeToFileTime and FileTimeToSystemTime.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace vorunda {

// 100-nanosecond units of one second and of one day.
inline constexpr uint64_t kFileTimeUnitsPerSecond = 10000000ull;
inline constexpr uint64_t kFileTimeUnitsPerDay = 86400ull * kFileTimeUnitsPerSecond;

// SystemTimeToFileTime: false when a field is out of range (the day of week is ignored).
bool fileTimeOf(const LocalTime& time, uint64_t& fileTime);

// FileTimeToSystemTime, day of week included (0 Sunday). False, `time` untouched, for a
// file time of 2^63 or more, which the system refuses as well.
bool localTimeOf(uint64_t fileTime, LocalTime& time);

}  // namespace vorunda
