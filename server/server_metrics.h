// What the running server counts for its operator: requests by route and status, lookup
// and store latencies, sections and matches per lookup, connections, the statistics queue
// and memory, written in the Prometheus text exposition format; and the per-hour and
// per-day lookup counts and top detections that the dashboard draws. Counting is a few
// atomic additions or one short lock per request.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vorunda::server {

// A histogram with fixed upper bounds and a running sum, as Prometheus reads it.
class Histogram {
 public:
  explicit Histogram(std::vector<double> bounds);
  void observe(double value);
  // The `_bucket`, `_sum` and `_count` lines of `name` (with its HELP and TYPE lines).
  void write(std::string& out, const std::string& name, const std::string& help) const;

 private:
  std::vector<double> bounds_;
  std::unique_ptr<std::atomic<uint64_t>[]> counts_;  // one per bound, and +Inf
  std::atomic<uint64_t> count_{0};
  std::atomic<uint64_t> sumMicro_{0};  // the sum in millionths
};

// Gauges the server reads at the moment of a scrape.
struct MetricGauges {
  size_t connectionsOpen = 0;
  size_t statisticsQueued = 0;
  uint64_t statisticsDropped = 0;
  uint64_t statisticsRefusedBatches = 0;
  size_t bodyBytesInFlight = 0;
  size_t residentBytes = 0;
};

class ServerMetrics {
 public:
  using Clock = std::chrono::system_clock;

  ServerMetrics();

  // One reply sent; `route` is one of the route names the server gives.
  void countRequest(std::string_view route, int status);
  // One lookup answered by the store: its sections, the names found and the store's time.
  void countLookup(size_t sections, const std::vector<std::string>& names, double storeSeconds, Clock::time_point at);
  // A whole lookup from its complete body to its reply.
  void observeLookupLatency(double seconds) { lookupSeconds_.observe(seconds); }
  // A store call that failed or did not answer in time.
  void countStoreError() { ++storeErrors_; }
  // A connection refused: `why` is "server_full" or "address_limit".
  void countRefused(std::string_view why);
  // The outcome of the last readiness check.
  void setStoreReady(bool ready) { storeReady_ = ready; }
  bool storeReady() const { return storeReady_; }

  // The whole exposition, version 0.0.4 of the text format.
  std::string exposition(const MetricGauges& gauges) const;
  // The dashboard page: lookups per hour (last 48 hours) and per day (last 30 days) as SVG
  // bar charts, the top detections and the store's health, drawn on the server.
  std::string dashboardHtml(const MetricGauges& gauges, Clock::time_point now) const;

  // Lookups counted in the hour and the day of `at`.
  uint64_t lookupsInHour(Clock::time_point at) const;
  uint64_t lookupsInDay(Clock::time_point at) const;

 private:
  static constexpr size_t kHours = 48, kDays = 30, kTopNames = 10, kNamesKept = 10000;

  mutable std::mutex mutex_;
  std::map<std::pair<std::string, int>, uint64_t> requests_;
  std::map<std::string, uint64_t> refused_;
  std::array<std::pair<int64_t, uint64_t>, kHours> hours_{};  // (hour number, lookups), ring by hour
  std::array<std::pair<int64_t, uint64_t>, kDays> days_{};
  std::map<std::string, uint64_t> detections_;  // at most kNamesKept names
  uint64_t lookups_ = 0, sections_ = 0, matches_ = 0;

  Histogram lookupSeconds_, storeSeconds_, sectionsPerLookup_;
  std::atomic<uint64_t> storeErrors_{0};
  std::atomic<bool> storeReady_{true};
};

// The resident memory of this process in bytes (from /proc/self/statm), 0 when unknown.
size_t residentMemoryBytes();

}  // namespace vorunda::server
