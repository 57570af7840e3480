// DateTimeFormat with GetDateFormatW and GetTimeFormatW.
#include <windows.h>

#include "platform/date_time_format.h"
#include "platform/win32/wide.h"

namespace vorunda {
namespace {

// Copies each LocalTime field into the matching SYSTEMTIME field, so the formatting calls get
// exactly the time the caller gave rather than the current time.
SYSTEMTIME systemTime(const LocalTime& time) {
  SYSTEMTIME st = {};
  st.wYear = time.year;
  st.wMonth = time.month;
  st.wDayOfWeek = time.dayOfWeek;
  st.wDay = time.day;
  st.wHour = time.hour;
  st.wMinute = time.minute;
  st.wSecond = time.second;
  st.wMilliseconds = time.milliseconds;
  return st;
}

// The first `written` units of a 260-unit buffer, less the terminator the call counts.
std::u16string fromBuffer(const wchar_t* buffer, int written) {
  // Both format calls return the count including the terminator, or 0 on failure; a count of 0 or
  // 1 means there is no text. For example, 9 gives 8 units.
  if (written <= 1) return std::u16string();
  return std::u16string(utf16(buffer), size_t(written - 1));
}

class Win32DateTimeFormat final : public DateTimeFormat {
 public:
  std::u16string shortDate(uint16_t langId, const LocalTime& time) override {
    const SYSTEMTIME st = systemTime(time);
    wchar_t buffer[260] = {};
    // MAKELCID pairs the language id with default sorting; the format comes from the locale's
    // short date pattern because no picture string is passed.
    return fromBuffer(buffer, GetDateFormatW(MAKELCID(langId, SORT_DEFAULT), DATE_SHORTDATE, &st,
                                             nullptr, buffer, 260));
  }

  std::u16string time24Hour(uint16_t langId, const LocalTime& time) override {
    const SYSTEMTIME st = systemTime(time);
    wchar_t buffer[260] = {};
    // Forces 24-hour output and drops the AM/PM marker, whatever the locale's own time pattern
    // says.
    return fromBuffer(buffer, GetTimeFormatW(MAKELCID(langId, SORT_DEFAULT),
                                             TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER, &st,
                                             nullptr, buffer, 260));
  }
};

}  // namespace

DateTimeFormat& systemDateTimeFormat() {
  static Win32DateTimeFormat instance;
  return instance;
}

}  // namespace vorunda
