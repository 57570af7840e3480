// Clock from the C library, for the native builds of the tools and tests.
#include <chrono>
#include <ctime>

#include "platform/clock.h"

namespace vorunda {
namespace {

// Both clocks read the C++ library: ticks come from the monotonic steady clock and wall time from
// the system clock broken into local calendar fields.
class PosixClock final : public Clock {
 public:
  uint32_t tickCount() override {
    using namespace std::chrono;
    // The millisecond count is cut to 32 bits, so it wraps after 2^32 ms (about 49.7 days).
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  LocalTime localTime() override {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    // The milliseconds come from the same `now` as `seconds`, so the whole seconds and their
    // fraction describe one instant.
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1.
    return LocalTime{uint16_t(parts.tm_year + 1900), uint16_t(parts.tm_mon + 1),
                     uint16_t(parts.tm_wday),        uint16_t(parts.tm_mday),
                     uint16_t(parts.tm_hour),        uint16_t(parts.tm_min),
                     uint16_t(parts.tm_sec),         uint16_t(ms)};
  }
};

}  // namespace

Clock& systemClock() {
  // One instance, built on first call, is shared by every caller.
  static PosixClock instance;
  return instance;
}

}  // namespace vorunda
