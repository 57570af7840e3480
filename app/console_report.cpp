// Formatting of the console scanner's output.
#include "app/console_report.h"

#include <cstdio>

#include "utils/text.h"

namespace vorunda {
namespace {

// Any RiskLevel other than the three named ones prints "unknown".
const char* riskWord(RiskLevel risk) {
  switch (risk) {
    case RiskLevel::High: return "high";
    case RiskLevel::Medium: return "medium";
    case RiskLevel::Low: return "low";
    default: return "unknown";
  }
}

const char* sourceWord(DetectionSource source) {
  // Every source other than File is reported as "trace".
  return source == DetectionSource::File ? "file" : "trace";
}

std::string timeText(const LocalTime& t) {
  char buffer[32];
  // Local time without a zone suffix, fields zero-padded, e.g. month 3 becomes "03".
  std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02uT%02u:%02u:%02u", unsigned(t.year),
                unsigned(t.month), unsigned(t.day), unsigned(t.hour), unsigned(t.minute),
                unsigned(t.second));
  return buffer;
}

// C0 controls (including ESC), DEL, and the C1 range.
bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::u16string consoleVisible(std::u16string_view text) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string out;
  out.reserve(text.size());
  // Works one UTF-16 code unit at a time. A control unit is below 0xA0, so c >> 4 is at most 9 and
  // two hex digits always suffice. Example: ESC (0x1B) becomes "\x1B".
  for (char16_t c : text) {
    if (isControl(c)) {
      out += u"\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

std::string progressLine(uint32_t percent, std::u16string_view shown, size_t width) {
  char head[16];
  std::snprintf(head, sizeof head, "[%3u%%] ", unsigned(percent));
  std::string line = head;
  // The head "[ 42%] " is 7 characters. With width 79 the item gets 72 UTF-16 units; a width below
  // 7 leaves room 0.
  const size_t room = width > line.size() ? width - line.size() : 0;
  const std::u16string visible = consoleVisible(shown);
  std::u16string_view item = visible;
  if (item.size() > room) {
    // Keep the end of a long path: the file name says more than the drive.
    item = room > 3 ? item.substr(item.size() - (room - 3)) : std::u16string_view();
    line += "...";
  }
  line += toUtf8(item);
  return line;
}

std::string resultsTable(const ScanResults& results) {
  const ScanCounters& c = results.progress.counters;
  std::string out;
  char line[256];
  std::snprintf(line, sizeof line,
                "Traces scanned: %u   Files scanned: %u   Processes: %u   Objects detected: %u\n",
                unsigned(c.tracesScanned.load()), unsigned(c.filesScanned.load()),
                unsigned(results.processCount.load()), unsigned(c.objectsDetected.load()));
  out += line;
  // A non-empty cause marks the scan incomplete.
  const std::string cause = scanIncompleteCause(results);
  // Nothing found is a verdict only when the scan could find out.
  if (!cause.empty()) out += "Scan incomplete, no verdict on this PC: " + cause + ".\n";
  // With no detections, an incomplete scan ends after the header and the incomplete line, without
  // claiming that nothing was found.
  if (results.detections.first() == nullptr) {
    if (cause.empty()) out += "No malware found.\n";
    return out;
  }
  out += "\nRISK    SOURCE  PLACES  NAME\n";
  for (const Detection* d = results.detections.first(); d; d = d->next()) {
    // "%-7s %-7s %6u  " is 8+8+6+2 = 24 columns, the width of "RISK    SOURCE  PLACES  ". So names
    // and the 24-blank location indent line up under NAME.
    std::snprintf(line, sizeof line, "%-7s %-7s %6u  ", riskWord(d->risk()),
                  sourceWord(d->source()), unsigned(d->locationCount()));
    out += line;
    out += toUtf8(consoleVisible(d->name()));
    out += '\n';
    for (const DetectionLocation* l = d->firstLocation(); l; l = l->next()) {
      out += "                        ";
      out += toUtf8(consoleVisible(l->text()));
      out += '\n';
    }
  }
  return out;
}

int consoleExitCode(ScanOutcome outcome, const ScanResults& results) {
  // The order decides the code: giving up wins over an incomplete scan. An incomplete scan wins
  // over detections, so an incomplete scan with detections exits 4, not 1.
  if (outcome == ScanOutcome::GaveUp) return kExitNoConnection;
  if (!scanIncompleteCause(results).empty()) return kExitIncomplete;
  return results.detections.first() ? kExitFound : kExitClean;
}

std::string consoleOutcomeLine(ScanOutcome outcome, const ScanResults& results) {
  const int code = consoleExitCode(outcome, results);
  // Only codes 2 and 4 get a line. Both name scanIncompleteCause(results), even after giving up.
  if (code == kExitClean || code == kExitFound) return {};
  const char* what = code == kExitNoConnection ? "gave up: " : "the scan is incomplete: ";
  return "vorunda-scan: " + std::string(what) + scanIncompleteCause(results) + ".\n";
}

std::string jsonString(std::u16string_view text) {
  // Escaping is done on the UTF-8 bytes. Bytes from 0x80 up pass through unchanged as UTF-8, and
  // DEL (0x7F) is left as is.
  std::string utf8 = toUtf8(text);
  std::string out = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
          out += escape;
        } else {
          out += char(c);
        }
    }
  }
  out += '"';
  return out;
}

std::string jsonReport(const ScanResults& results, const ReportSettings& settings) {
  // Takes the cause from the results themselves, so the report's status matches the results table
  // and exit code.
  return jsonReport(results, settings, scanIncompleteCause(results));
}

std::string jsonReport(const ScanResults& results, const ReportSettings& settings,
                       const std::string& cause) {
  const ScanCounters& c = results.progress.counters;
  auto number = [](uint32_t value) { return std::to_string(value); };
  std::string out = "{\n";
  // An empty cause gives "complete" with "error": null; any other cause gives "incomplete" with
  // that text.
  out += std::string("  \"status\": \"") + (cause.empty() ? "complete" : "incomplete") + "\",\n";
  out += "  \"error\": " + (cause.empty() ? std::string("null") : jsonString(fromUtf8(cause))) + ",\n";
  out += "  \"settings\": {\n";
  out += "    \"version\": " + jsonString(settings.versionText) + ",\n";
  out += "    \"language\": " + jsonString(settings.language) + ",\n";
  out += "    \"updateServer\": " + jsonString(fromUtf8(settings.updateServer)) + ",\n";
  out += std::string("    \"debugDump\": ") + (settings.debugDump ? "true" : "false") + "\n";
  out += "  },\n";
  out += "  \"counters\": {\n";
  out += "    \"progressPercent\": " + number(c.progressPercent.load()) + ",\n";
  out += "    \"tracesTotal\": " + number(c.tracesTotal.load()) + ",\n";
  out += "    \"tracesScanned\": " + number(c.tracesScanned.load()) + ",\n";
  out += "    \"filesTotal\": " + number(c.filesTotal.load()) + ",\n";
  out += "    \"filesScanned\": " + number(c.filesScanned.load()) + ",\n";
  out += "    \"processCount\": " + number(results.processCount.load()) + ",\n";
  out += "    \"objectsDetected\": " + number(c.objectsDetected.load()) + ",\n";
  out += "    \"detectionCount\": " + number(c.detectionCount.load()) + ",\n";
  out += "    \"traceDetectionCount\": " + number(c.traceDetectionCount.load()) + ",\n";
  out += "    \"fileHitCount\": " + number(c.fileHitCount.load()) + ",\n";
  out += "    \"traceHits\": " + number(results.traceHits.load()) + ",\n";
  out += "    \"signatureSections\": " + number(results.sectionCount.load()) + "\n";
  out += "  },\n";
  out += "  \"times\": {\n";
  out += "    \"scanStart\": " +
         (results.started.load() ? "\"" + timeText(results.scanStartTime) + "\"" : "null") + ",\n";
  out += "    \"scanEnd\": " +
         (results.lookupDone.load() ? "\"" + timeText(results.scanEndTime) + "\"" : "null") + ",\n";
  out += "    \"localSeconds\": " + number(results.elapsedSeconds.load()) + ",\n";
  out += "    \"traceMilliseconds\": " + number(results.traceMilliseconds.load()) + ",\n";
  out += "    \"inventoryMilliseconds\": " + number(results.inventoryMilliseconds.load()) + ",\n";
  out += "    \"signatureMilliseconds\": " + number(results.signatureMilliseconds.load()) + ",\n";
  out += "    \"lookupMilliseconds\": " + number(results.lookupMilliseconds.load()) + "\n";
  out += "  },\n";
  out += "  \"detections\": [";
  bool firstEntry = true;
  for (const Detection* d = results.detections.first(); d; d = d->next()) {
    // A comma goes before every entry but the first, so the list never ends in a trailing comma.
    out += firstEntry ? "\n" : ",\n";
    firstEntry = false;
    out += "    {\"name\": " + jsonString(d->name()) + ", \"risk\": \"" + riskWord(d->risk()) +
           "\", \"source\": \"" + sourceWord(d->source()) + "\", \"locations\": [";
    bool firstLocation = true;
    for (const DetectionLocation* l = d->firstLocation(); l; l = l->next()) {
      if (!firstLocation) out += ", ";
      firstLocation = false;
      out += jsonString(l->text());
    }
    out += "]}";
  }
  // An empty list prints as "[]"; otherwise the closing bracket gets its own indented line.
  out += firstEntry ? "]\n" : "\n  ]\n";
  out += "}\n";
  return out;
}

}  // namespace vorunda
