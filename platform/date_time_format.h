// Locale-aware formatting of a date and a time of day in the formats of a Windows
// language identifier (the user-interface language), as the notice line and the log
// show them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace vorunda {

class DateTimeFormat {
 public:
  virtual ~DateTimeFormat() = default;

  // GetDateFormatW(langId, DATE_SHORTDATE) of the date part of `time`, at most 259 units.
  // Empty when the date is not valid or the call fails.
  virtual std::u16string shortDate(uint16_t langId, const LocalTime& time) = 0;

  // GetTimeFormatW(langId, TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER) of `time`, at most
  // 259 units: the language's time format with a 24-hour clock and no AM/PM marker (the
  // forced 24-hour clock alone keeps the marker and would write "23:16:44 PM"). Empty
  // when the time is not valid or the call fails.
  virtual std::u16string time24Hour(uint16_t langId, const LocalTime& time) = 0;
};

// The system's formats on Windows. Natively, fixed formats for a few languages, enough
// for tests: US English "M/d/yyyy" and "H:mm:ss", other English "dd/MM/yyyy", German
// "d.M.yyyy", French "dd/MM/yyyy", every other language "yyyy-MM-dd"; "HH:mm:ss" but
// for US English. These are the formats Wine's locale data gives these languages.
DateTimeFormat& systemDateTimeFormat();

}  // namespace vorunda
