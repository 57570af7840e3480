// Time as the scan measures and records it.
#pragma once

#include <cstdint>

#include "utils/file_time.h"  // LocalTime

namespace vorunda {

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
