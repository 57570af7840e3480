// Time as the scan measures and records it.
#pragma once

#include <cstdint>

namespace vorunda {

// A local date and time with the fields of a SYSTEMTIME.
struct LocalTime {
  uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0;
  uint16_t hour = 0, minute = 0, second = 0, milliseconds = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // GetTickCount: milliseconds since the system started, wrapping at 2^32.
  virtual uint32_t tickCount() = 0;
  // GetLocalTime.
  virtual LocalTime localTime() = 0;
};

// The system clock (Windows; natively the C library's clocks).
Clock& systemClock();

}  // namespace vorunda
