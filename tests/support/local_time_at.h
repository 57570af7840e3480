// A LocalTime from its fields in one expression, for the tables of times in tests.
#pragma once

#include <cstdint>

#include "utils/file_time.h"

namespace vorunda {

inline LocalTime at(uint16_t year, uint16_t month, uint16_t day, uint16_t hour = 0,
                    uint16_t minute = 0, uint16_t second = 0, uint16_t milliseconds = 0) {
  LocalTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.milliseconds = milliseconds;
  return t;
}

}  // namespace vorunda
