// Clock with GetTickCount and GetLocalTime.
#include <windows.h>

#include "platform/clock.h"

namespace vorunda {
namespace {

class Win32Clock final : public Clock {
 public:
  // Milliseconds since the system started, in 32 bits, so the value wraps after about 49.7 days.
  uint32_t tickCount() override { return GetTickCount(); }
  LocalTime localTime() override {
    SYSTEMTIME st;
    GetLocalTime(&st);
    // The SYSTEMTIME fields are copied in LocalTime's order, day of week included.
    return LocalTime{st.wYear, st.wMonth, st.wDayOfWeek, st.wDay,
                     st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
  }
};

}  // namespace

Clock& systemClock() {
  // Function-local static, built on the first call and shared by every caller.
  static Win32Clock instance;
  return instance;
}

}  // namespace vorunda
