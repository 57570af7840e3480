// DateTimeFormat with fixed formats per language, for the native builds and their tests.
#include "platform/date_time_format.h"

namespace vorunda {
namespace {

// A year divisible by 100 is a leap year only when it is also divisible by 400: 2000 is one, 1900
// is not, 1996 is.
bool isLeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool validDate(const LocalTime& t) {
  static const uint8_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Years before 1601 count as invalid, so shortDate returns an empty string for them.
  if (t.year < 1601 || t.month < 1 || t.month > 12 || t.day < 1) return false;
  // February gains its 29th day only in leap years: day 29 passes for 1996 but fails for 1997.
  unsigned days = kDays[t.month - 1] + (t.month == 2 && isLeapYear(t.year) ? 1 : 0);
  return t.day <= days;
}

bool validTime(const LocalTime& t) {
  // Only the time fields are checked, so a time formats even when its date is invalid.
  return t.hour < 24 && t.minute < 60 && t.second < 60 && t.milliseconds < 1000;
}

// `value` in decimal, with a leading zero below 10 when `twoDigits`.
std::u16string number(unsigned value, bool twoDigits) {
  std::u16string digits;
  do {
    // Digits are built least significant first by inserting at the front: 305 gives "5", "05",
    // "305". The do-while writes "0" for zero.
    digits.insert(digits.begin(), char16_t(u'0' + value % 10));
    value /= 10;
  } while (value);
  if (twoDigits && digits.size() < 2) digits.insert(digits.begin(), u'0');
  return digits;
}

constexpr uint16_t kEnglishUnitedStates = 0x0409;
constexpr uint16_t kEnglish = 0x09, kGerman = 0x07, kFrench = 0x0C;

class FixedDateTimeFormat final : public DateTimeFormat {
 public:
  std::u16string shortDate(uint16_t langId, const LocalTime& t) override {
    if (!validDate(t)) return std::u16string();
    const std::u16string year = number(t.year, false);
    // The low 10 bits are the primary language: 0x0407 and 0x0807 both give 0x07 (German), and
    // 0x0809 gives 0x09 (English).
    const unsigned primary = langId & 0x3FF;
    // US English is matched on the whole identifier before the primary-language checks, so 0x0409
    // gets month-first while 0x0809 falls through to day-first.
    if (langId == kEnglishUnitedStates)
      return number(t.month, false) + u"/" + number(t.day, false) + u"/" + year;
    if (primary == kGerman)
      return number(t.day, false) + u"." + number(t.month, false) + u"." + year;
    if (primary == kFrench || primary == kEnglish)
      return number(t.day, true) + u"/" + number(t.month, true) + u"/" + year;
    return year + u"-" + number(t.month, true) + u"-" + number(t.day, true);
  }

  std::u16string time24Hour(uint16_t langId, const LocalTime& t) override {
    if (!validTime(t)) return std::u16string();
    // Only US English leaves the hour unpadded: hour 7, minute 5, second 9 gives "7:05:09" there
    // and "07:05:09" elsewhere.
    return number(t.hour, langId != kEnglishUnitedStates) + u":" + number(t.minute, true) + u":" +
           number(t.second, true);
  }
};

}  // namespace

DateTimeFormat& systemDateTimeFormat() {
  static FixedDateTimeFormat instance;
  return instance;
}

}  // namespace vorunda
