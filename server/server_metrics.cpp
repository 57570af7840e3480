// Counting, the exposition text and the dashboard page.
#include "server/server_metrics.h"

#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>

#include "server/web_text.h"

namespace vorunda::server {
namespace {

// %.15g gives at most 15 significant digits with no trailing zeros, so the bound 0.0025 prints as
// "0.0025" and 1 as "1" in the le labels.
std::string number(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}

std::string whole(uint64_t v) { return std::to_string(v); }

// A label value with backslash, quote and line feed escaped, as the format asks.
std::string labelValue(std::string_view v) {
  std::string out;
  // A backslash or quote gets a backslash before it, and a line feed becomes the two characters
  // \n, so a"b is written a\"b.
  for (char c : v) {
    if (c == '\\' || c == '"') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out;
}

// Each metric family opens with its HELP line, then its TYPE line; the help text is inserted
// unescaped.
void header(std::string& out, const std::string& name, const char* type, const std::string& help) {
  out += "# HELP " + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

// Whole hours since the clock's epoch; dividing by 24 gives the day number used by the day ring.
int64_t hourNumber(ServerMetrics::Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::hours>(t.time_since_epoch()).count();
}

}  // namespace

// Keeps one counter per bound plus a last one for values above every bound, each set to zero
// before use.
Histogram::Histogram(std::vector<double> bounds)
    : bounds_(std::move(bounds)), counts_(new std::atomic<uint64_t>[bounds_.size() + 1]) {
  for (size_t i = 0; i <= bounds_.size(); ++i) counts_[i] = 0;
}

// The scan stops at the first bound not below the value, so a value equal to a bound lands in that
// bound's bucket, as le requires. With bounds {1, 10}, 10 goes to index 1 and 11 to index 2, the
// overflow counter.
void Histogram::observe(double value) {
  size_t i = 0;
  while (i < bounds_.size() && value > bounds_[i]) ++i;
  ++counts_[i];
  ++count_;
  // The sum is kept as whole microunits, rounded to nearest and clamped at zero, so 0.0025 adds
  // 2500.
  sumMicro_ += static_cast<uint64_t>(std::max(0.0, value) * 1e6 + 0.5);
}

void Histogram::write(std::string& out, const std::string& name, const std::string& help) const {
  header(out, name, "histogram", help);
  // Read the buckets first: the count written is then never below their sum.
  uint64_t cumulative = 0;
  for (size_t i = 0; i < bounds_.size(); ++i) {
    cumulative += counts_[i];
    out += name + "_bucket{le=\"" + number(bounds_[i]) + "\"} " + whole(cumulative) + "\n";
  }
  // Adding the overflow counter last makes the +Inf bucket and _count both equal the total of all
  // counters read.
  cumulative += counts_[bounds_.size()];
  out += name + "_bucket{le=\"+Inf\"} " + whole(cumulative) + "\n";
  out += name + "_sum " + number(double(sumMicro_) / 1e6) + "\n";
  out += name + "_count " + whole(cumulative) + "\n";
}

// Bounds must ascend for observe()'s scan. The first two histograms are in seconds; the last
// counts sections.
ServerMetrics::ServerMetrics()
    : lookupSeconds_({0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5}),
      storeSeconds_({0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5}),
      sectionsPerLookup_({1, 10, 50, 100, 300, 1000, 5000, 20000}) {}

// Keyed by the route and status pair, so each combination becomes its own exposition line.
void ServerMetrics::countRequest(std::string_view route, int status) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++requests_[{std::string(route), status}];
}

void ServerMetrics::countRefused(std::string_view why) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++refused_[std::string(why)];
}

void ServerMetrics::countLookup(size_t sections, const std::vector<std::string>& names, double storeSeconds,
                                Clock::time_point at) {
  // The histograms are updated before the mutex is taken, since their counters are atomic.
  storeSeconds_.observe(storeSeconds);
  sectionsPerLookup_.observe(double(sections));
  const int64_t hour = hourNumber(at), day = hour / 24;
  std::lock_guard<std::mutex> lock(mutex_);
  ++lookups_;
  sections_ += sections;
  matches_ += names.size();
  // The hour ring's slot is the hour modulo kHours. A slot still holding an older hour is reset to
  // this hour with count zero before counting, so counts from kHours hours ago are dropped only
  // when their slot is reused. The day ring works the same way.
  auto& h = hours_[size_t(hour % int64_t(kHours))];
  if (h.first != hour) h = {hour, 0};
  ++h.second;
  auto& d = days_[size_t(day % int64_t(kDays))];
  if (d.first != day) d = {day, 0};
  ++d.second;
  // Names already kept go on counting, but once kNamesKept distinct names are held, new ones are
  // not recorded.
  for (const std::string& name : names) {
    auto it = detections_.find(name);
    if (it != detections_.end())
      ++it->second;
    else if (detections_.size() < kNamesKept)
      detections_.emplace(name, 1);
  }
}

// A slot holding another hour means nothing was counted for the asked hour, so the answer is 0.
uint64_t ServerMetrics::lookupsInHour(Clock::time_point at) const {
  const int64_t hour = hourNumber(at);
  std::lock_guard<std::mutex> lock(mutex_);
  const auto& h = hours_[size_t(hour % int64_t(kHours))];
  return h.first == hour ? h.second : 0;
}

uint64_t ServerMetrics::lookupsInDay(Clock::time_point at) const {
  const int64_t day = hourNumber(at) / 24;
  std::lock_guard<std::mutex> lock(mutex_);
  const auto& d = days_[size_t(day % int64_t(kDays))];
  return d.first == day ? d.second : 0;
}

// The map-held counters are written under the mutex, and the histograms and the remaining values
// after it is released.
std::string ServerMetrics::exposition(const MetricGauges& g) const {
  std::string out;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    header(out, "vorunda_requests_total", "counter", "Requests answered, by route and status.");
    for (const auto& [key, count] : requests_)
      out += "vorunda_requests_total{route=\"" + labelValue(key.first) + "\",status=\"" + std::to_string(key.second) +
             "\"} " + whole(count) + "\n";
    header(out, "vorunda_lookups_total", "counter", "Lookups answered by the signature store.");
    out += "vorunda_lookups_total " + whole(lookups_) + "\n";
    header(out, "vorunda_lookup_sections_total", "counter", "Signature sections in the lookups answered.");
    out += "vorunda_lookup_sections_total " + whole(sections_) + "\n";
    header(out, "vorunda_lookup_matches_total", "counter", "Names found by the lookups answered.");
    out += "vorunda_lookup_matches_total " + whole(matches_) + "\n";
    header(out, "vorunda_connections_refused_total", "counter",
           "Connections closed at once, because the server or the client's address was at its limit.");
    // Both refusal reasons are always written, with 0 for one never counted.
    for (const char* why : {"server_full", "address_limit"}) {
      const auto it = refused_.find(why);
      out += std::string("vorunda_connections_refused_total{reason=\"") + why + "\"} " +
             whole(it == refused_.end() ? 0 : it->second) + "\n";
    }
  }
  lookupSeconds_.write(out, "vorunda_lookup_duration_seconds", "Time from a lookup's whole body to its reply.");
  sectionsPerLookup_.write(out, "vorunda_sections_per_lookup", "Signature sections per lookup.");
  storeSeconds_.write(out, "vorunda_store_call_duration_seconds", "Time of the signature store's lookups.");
  header(out, "vorunda_store_errors_total", "counter", "Store calls that failed or did not answer in time.");
  out += "vorunda_store_errors_total " + whole(storeErrors_) + "\n";
  header(out, "vorunda_store_ready", "gauge", "1 when the store answered the last readiness check.");
  out += std::string("vorunda_store_ready ") + (storeReady_ ? "1" : "0") + "\n";
  header(out, "vorunda_connections_open", "gauge", "Connections open now.");
  out += "vorunda_connections_open " + whole(g.connectionsOpen) + "\n";
  header(out, "vorunda_statistics_queue_length", "gauge", "Lookup summaries waiting to be written.");
  out += "vorunda_statistics_queue_length " + whole(g.statisticsQueued) + "\n";
  header(out, "vorunda_statistics_dropped_total", "counter", "Lookup summaries dropped at the queue's bounds.");
  out += "vorunda_statistics_dropped_total " + whole(g.statisticsDropped) + "\n";
  header(out, "vorunda_statistics_refused_batches_total", "counter",
         "Batches of lookup summaries the store refused (each is tried again).");
  out += "vorunda_statistics_refused_batches_total " + whole(g.statisticsRefusedBatches) + "\n";
  header(out, "vorunda_body_bytes_in_flight", "gauge", "Bytes of lookup bodies held now.");
  out += "vorunda_body_bytes_in_flight " + whole(g.bodyBytesInFlight) + "\n";
  header(out, "vorunda_resident_memory_bytes", "gauge", "Resident memory of the process.");
  out += "vorunda_resident_memory_bytes " + whole(g.residentBytes) + "\n";
  return out;
}

namespace {

// A bar chart of `values` (oldest first) as inline SVG, bars labelled every `labelEvery`.
std::string barChart(const std::string& title, const std::vector<std::pair<std::string, uint64_t>>& values,
                     size_t labelEvery) {
  // The plot area runs from x = 48 to 712 and is 160 pixels high (200 minus 28 below and 12
  // above).
  const int width = 720, height = 200, left = 48, bottom = 28, top = 12;
  // Starting the maximum at 1 keeps the division below defined for an all-zero series, which draws
  // zero-height bars.
  uint64_t most = 1;
  for (const auto& v : values) most = std::max(most, v.second);
  // With 48 hourly values each bar gets 664 / 48 ≈ 13.8 pixels; an empty series counts as one
  // slot.
  const double step = double(width - left - 8) / double(std::max<size_t>(values.size(), 1));
  std::string svg = "<figure><figcaption>" + htmlEscape(title) + "</figcaption>\n<svg class=\"plot\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" role=\"img\" aria-label=\"" +
                    htmlEscape(title) + "\">\n";
  const int plotHeight = height - bottom - top;
  svg += "<line x1=\"" + std::to_string(left) + "\" y1=\"" + std::to_string(height - bottom) + "\" x2=\"" +
         std::to_string(width - 4) + "\" y2=\"" + std::to_string(height - bottom) + "\" stroke=\"#555\"/>\n";
  svg += "<text x=\"4\" y=\"" + std::to_string(top + 10) + "\" font-size=\"11\">" + whole(most) + "</text>\n";
  svg += "<text x=\"4\" y=\"" + std::to_string(height - bottom) + "\" font-size=\"11\">0</text>\n";
  for (size_t i = 0; i < values.size(); ++i) {
    const double x = left + step * double(i);
    // Heights scale to the largest value: the tallest bar fills all 160 pixels, and one at half
    // the maximum gets 80.
    const double h = double(plotHeight) * double(values[i].second) / double(most);
    char bar[256];
    std::snprintf(bar, sizeof bar,
                  "<rect class=\"bar\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#2b6cb0\">", x,
                  double(height - bottom) - h, std::max(1.0, step - 2), h);
    svg += bar;
    svg += "<title>" + htmlEscape(values[i].first) + ": " + whole(values[i].second) + "</title></rect>\n";
    // Only every labelEvery-th bar is labelled, starting with the oldest; dashboardHtml passes 6
    // for hours and 5 for days.
    if (i % labelEvery == 0) {
      char label[160];
      std::snprintf(label, sizeof label, "<text x=\"%.1f\" y=\"%d\" font-size=\"10\">", x, height - bottom + 14);
      svg += label + htmlEscape(values[i].first) + "</text>\n";
    }
  }
  svg += "</svg></figure>\n";
  return svg;
}

// Formats in UTC through gmtime_r, so the dashboard's times do not depend on the server's time
// zone; the result must fit 32 bytes.
std::string utcText(ServerMetrics::Clock::time_point t, const char* format) {
  const std::time_t seconds = ServerMetrics::Clock::to_time_t(t);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof text, format, &parts);
  return text;
}

}  // namespace

std::string ServerMetrics::dashboardHtml(const MetricGauges& g, Clock::time_point now) const {
  std::vector<std::pair<std::string, uint64_t>> hours, days, top;
  // Counting i down from kHours-1 to 0 lists the oldest hour first, as barChart expects.
  for (size_t i = kHours; i-- > 0;) {
    const auto at = now - std::chrono::hours(i);
    hours.emplace_back(utcText(at, "%H:00"), lookupsInHour(at));
  }
  for (size_t i = kDays; i-- > 0;) {
    // Each point steps back a further 24 hours from now, so each falls in a different UTC day.
    const auto at = now - std::chrono::hours(24 * i);
    days.emplace_back(utcText(at, "%m-%d"), lookupsInDay(at));
  }
  uint64_t lookups = 0, errors = storeErrors_;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Copies the detections under the lock so that sorting runs without holding it.
    top.assign(detections_.begin(), detections_.end());
    lookups = lookups_;
  }
  const size_t shown = std::min(top.size(), kTopNames);
  // Only the first `shown` entries are ordered, by count descending with ties by name ascending,
  // so equal counts list alphabetically.
  std::partial_sort(top.begin(), top.begin() + long(shown), top.end(),
                    [](const auto& a, const auto& b) { return a.second != b.second ? a.second > b.second : a.first < b.first; });
  top.resize(shown);

  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>vorunda-server: lookups</title>\n"
      "<style>body{font-family:sans-serif;margin:24px;color:#222}figure{margin:0 0 24px}"
      "figcaption{font-weight:bold;margin-bottom:4px}table{border-collapse:collapse}"
      "td,th{padding:2px 12px 2px 0;text-align:left}.ok{color:#276749}.bad{color:#c53030}</style>\n"
      "</head><body>\n<h1>Lookups</h1>\n<p>Counted by this server process since it started, at " +
      htmlEscape(utcText(now, "%Y-%m-%d %H:%M UTC")) + "; " + whole(lookups) + " lookups in all.</p>\n";
  html += barChart("Lookups per hour, last 48 hours (UTC)", hours, 6);
  html += barChart("Lookups per day, last 30 days (UTC)", days, 5);
  html += "<h2>Top detections</h2>\n";
  if (top.empty()) {
    html += "<p>No detections yet.</p>\n";
  } else {
    std::vector<std::pair<std::string, uint64_t>> bars(top.begin(), top.end());
    html += "<table id=\"top\"><tr><th>Name</th><th>Lookups that found it</th></tr>\n";
    for (const auto& [name, count] : top) html += "<tr><td>" + htmlEscape(name) + "</td><td>" + whole(count) + "</td></tr>\n";
    html += "</table>\n";
  }
  html += "<h2>Store</h2>\n<table id=\"store\">\n";
  html += std::string("<tr><td>Readiness</td><td class=\"") + (storeReady_ ? "ok\">answers" : "bad\">does not answer") +
          "</td></tr>\n";
  html += "<tr><td>Failed or late store calls</td><td>" + whole(errors) + "</td></tr>\n";
  html += "<tr><td>Statistics waiting to be written</td><td>" + whole(g.statisticsQueued) + "</td></tr>\n";
  html += "<tr><td>Statistics dropped</td><td>" + whole(g.statisticsDropped) + "</td></tr>\n";
  html += "<tr><td>Statistics batches refused</td><td>" + whole(g.statisticsRefusedBatches) + "</td></tr>\n";
  html += "<tr><td>Connections open</td><td>" + whole(g.connectionsOpen) + "</td></tr>\n";
  // Shown in whole MiB, rounded down: 10485759 bytes shows as 9.
  html += "<tr><td>Resident memory</td><td>" + whole(g.residentBytes >> 20) + " MiB</td></tr>\n</table>\n";
  html += "</body></html>\n";
  return html;
}

// Reads the second field of /proc/self/statm, the resident size in pages, and multiplies it by the
// page size, e.g. 2560 pages of 4096 bytes is 10 MiB. Returns 0 when the file cannot be opened or
// both fields are not read.
size_t residentMemoryBytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  unsigned long long size = 0, resident = 0;
  const int got = std::fscanf(f, "%llu %llu", &size, &resident);
  std::fclose(f);
  return got == 2 ? size_t(resident) * size_t(::sysconf(_SC_PAGESIZE)) : 0;
}

}  // namespace vorunda::server
