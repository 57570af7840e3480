// Composition of the scan log's text.
#include "reports/scan_log.h"

#include "utils/file_time.h"
#include "reports/incomplete_causes.h"
#include "utils/placeholders.h"
#include "utils/text.h"

namespace vorunda {
namespace {

// Every line addLine writes ends with CR LF, so the saved log keeps Windows line breaks.
constexpr char16_t kLineEnd[] = u"\r\n";

// Keeps only the last two decimal digits and pads to two units: 2024 gives "24", 7 gives "07" and
// 0 gives "00".
std::u16string twoDigits(unsigned value) {
  std::u16string text = decimalText(value % 100);
  if (text.size() < 2) text.insert(text.begin(), u'0');
  return text;
}

void addLine(std::u16string& text, std::u16string_view line) {
  text += line;
  text += kLineEnd;
}

// The number follows the label directly with no blank, so each label has to carry its own
// separator.
void addCount(std::u16string& text, const std::u16string& label, uint32_t value) {
  addLine(text, label + decimalText(value));
}

// A count for each kind of object the log names, in its order; no cookie is ever scanned.
void addKindCounts(std::u16string& text, const UiStrings::Log& words, uint32_t files, uint32_t traces,
                   uint32_t processes) {
  addCount(text, words.files, files);
  addCount(text, words.traces, traces);
  addCount(text, words.cookies, 0);
  addCount(text, words.processes, processes);
}

}  // namespace

std::u16string scanTimeText(uint16_t langId, const LocalTime& time, DateTimeFormat& formats) {
  const std::u16string date = formats.shortDate(langId, time);
  const std::u16string clock = formats.time24Hour(langId, time);
  // If either part fails, the whole text is empty, and the start or end line then shows only its
  // label.
  if (date.empty() || clock.empty()) return std::u16string();
  return date + u" " + clock;
}

std::u16string scanDurationText(uint16_t langId, const LocalTime& start, const LocalTime& end,
                                DateTimeFormat& formats) {
  uint64_t startTime = 0, endTime = 0;
  if (!fileTimeOf(start, startTime) || !fileTimeOf(end, endTime)) return std::u16string();
  // An end before the start clamps to a difference of 0, which is written as a zero time, not as a
  // negative one.
  const uint64_t difference = endTime >= startTime ? endTime - startTime : 0;
  LocalTime duration;
  // The difference becomes calendar fields. Because days and hours are whole multiples of minutes,
  // the minute and second fields of `duration` are the difference's own minutes and seconds.
  if (!localTimeOf(difference, duration)) return std::u16string();
  if (difference < kFileTimeUnitsPerDay) return formats.time24Hour(langId, duration);
  // A day or more is written as whole hours: 26 h 3 min 4 s gives hours 26, then duration.minute 3
  // and duration.second 4, so "26:03:04".
  const uint64_t hours = difference / (3600 * kFileTimeUnitsPerSecond);
  return decimalText(static_cast<long long>(hours)) + u":" + twoDigits(duration.minute) + u":" +
         twoDigits(duration.second);
}

// For example, a start of 2024-03-09 14:05:07 gives "scan_240309-140507.log". twoDigits keeps only
// the last two digits of the year.
std::u16string defaultLogFileName(const LocalTime& start) {
  return u"scan_" + twoDigits(start.year) + twoDigits(start.month) + twoDigits(start.day) + u"-" +
         twoDigits(start.hour) + twoDigits(start.minute) + twoDigits(start.second) + u".log";
}

std::u16string scanLogText(const UiStrings& strings, const AppSettings& settings,
                           const ScanResults& results, DateTimeFormat& formats) {
  const UiStrings::Log& words = strings.log;
  const uint16_t langId = settings.langId;
  const ScanCounters& counters = results.progress.counters;
  std::u16string text;

  addLine(text, formatText(words.title, settings.versionText));
  addLine(text, words.lastUpdate + u" " + settings.lastUpdateText);
  addLine(text, u"");
  const ScanVerdict verdict = scanVerdict(results);
  // The Incomplete line and its blank line appear only when the verdict is not complete.
  if (!verdict.complete()) {
    addLine(text, words.incomplete + incompleteCauseText(strings.scanner, verdict));
    addLine(text, u"");
  }
  addLine(text, words.scanSettings);
  addLine(text, u"");
  addLine(text, words.scanType);
  addLine(text, words.objects);
  addLine(text, words.cleaning);
  addLine(text, words.scanStart + scanTimeText(langId, results.scanStartTime, formats));
  addLine(text, u"");

  // Only Trace and File detections are listed, in list order. Each of their locations becomes its
  // own line, so a detection with no location writes nothing.
  for (const Detection* entry = results.detections.first(); entry; entry = entry->next()) {
    if (entry->source() != DetectionSource::Trace && entry->source() != DetectionSource::File)
      continue;
    for (const DetectionLocation* place = entry->firstLocation(); place; place = place->next())
      addLine(text, place->text() + u" " + words.detected + entry->name());
  }

  addLine(text, u"");
  addLine(text, words.scanned);
  addLine(text, u"");
  // Cookies are always written as 0 by addKindCounts. The process count comes from the results,
  // not from the counters.
  addKindCounts(text, words, counters.filesScanned.load(), counters.tracesScanned.load(),
                results.processCount.load());
  addLine(text, u"");
  addLine(text, words.found);
  addLine(text, u"");
  // In the found block, processes are passed as 0, so that line always reads 0.
  addKindCounts(text, words, counters.fileHitCount.load(), counters.traceDetectionCount.load(), 0);
  addLine(text, u"");
  addLine(text, words.scanEnd + scanTimeText(langId, results.scanEndTime, formats));
  addLine(text, words.scanTime +
                    scanDurationText(langId, results.scanStartTime, results.scanEndTime, formats));
  return text;
}

}  // namespace vorunda
