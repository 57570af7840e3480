// What the server tells its operator on standard error: one line per cause and interval
// instead of one per request, and never a control character that a client sent.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace vorunda::server {

// `text` with every control character (C0, DEL, and the C1 range U+0080..U+009F written
// in UTF-8) and every byte that is not part of valid UTF-8 replaced by "\xHH", and a
// backslash doubled, so that an escaped text cannot pass for another.
std::string printable(std::string_view text);

// Rate-limited error lines. The first report of a cause is written at once; further
// reports of the same cause within `interval` are only counted, and the next line of that
// cause after the interval says how many were left out.
class OperatorLog {
 public:
  using Clock = std::chrono::steady_clock;
  using Sink = std::function<void(const std::string& line)>;

  explicit OperatorLog(std::chrono::milliseconds interval = std::chrono::seconds(10), Sink sink = nullptr,
                       std::function<Clock::time_point()> now = nullptr);

  // Writes "vorunda-server: CAUSE: MESSAGE" (message made printable) unless the cause
  // was written less than the interval ago. True when a line was written.
  bool report(const std::string& cause, const std::string& message);

 private:
  struct Cause {
    Clock::time_point lastWritten;
    uint64_t leftOut = 0;
  };
  std::chrono::milliseconds interval_;
  Sink sink_;
  std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  std::map<std::string, Cause> causes_;
};

// The log every part of one server process writes to.
OperatorLog& operatorLog();

}  // namespace vorunda::server
