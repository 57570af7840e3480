// The field readers of trace records. Every position is found within the record's own
// text, which never exceeds 259 units.
#include "scan/trace_record.h"

#include <climits>
#include <ostream>

#include "utils/decimal.h"
#include "utils/text.h"
#include "scan/location_token_table.h"

namespace vorunda {
namespace {

constexpr size_t npos = std::u16string_view::npos;

// Position of the n-th "|" (1-based), or npos.
size_t nthBar(std::u16string_view text, int n) {
  // n counts down to the wanted bar. When n is 0 or negative, the count never reaches 0 and the
  // result is npos.
  size_t at = npos;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'|' && --n == 0) {
      at = i;
      break;
    }
  }
  return at;
}

// The hive field: from after the second "|" to the first blank, backslash or "|". Returns
// false when the record ends before such a delimiter.
bool hiveField(std::u16string_view text, size_t& begin, size_t& end) {
  // The delimiter search starts right after the second bar. In "7|x|HKEY_USERS\S|", the field runs
  // from 'H' up to the backslash. A delimiter straight after the bar gives an empty name.
  size_t second = nthBar(text, 2);
  if (second == npos) return false;
  for (size_t i = second + 1; i < text.size(); ++i) {
    if (text[i] == u' ' || text[i] == u'\\' || text[i] == u'|') {
      begin = second + 1;
      end = i;
      return true;
    }
  }
  return false;
}

struct HiveName {
  std::u16string_view name;
  RegistryHive hive;
};

// Names are compared exactly, so case and spelling must match one of these five entries.
constexpr HiveName kHiveNames[] = {
    {u"HKEY_CLASSES_ROOT", RegistryHive::ClassesRoot},
    {u"HKEY_CURRENT_USER", RegistryHive::CurrentUser},
    {u"HKEY_LOCAL_MACHINE", RegistryHive::LocalMachine},
    {u"HKEY_USERS", RegistryHive::Users},
    {u"HKEY_CURRENT_CONFIG", RegistryHive::CurrentConfig},
};

// The record's text after its n-th bar, to the end; empty when it has fewer bars.
std::u16string afterBar(const TraceRecord& record, int n) {
  std::u16string_view text = record.text();
  size_t bar = nthBar(text, n);
  if (bar == npos) return {};
  return std::u16string(text.substr(bar + 1));
}

}  // namespace

TraceRecord::TraceRecord(std::u16string_view text) {
  size_t length = 0;
  while (length < text.size() && length < kTraceTextMaxLength && text[length] != 0) ++length;
  text_.assign(text.data(), length);
}

int traceKind(const TraceRecord& record) {
  std::u16string_view text = record.text();
  size_t end = nthBar(text, 1);
  if (end == npos) return 0;
  long long value;
  // The bounds passed are those of int, which is what lets the result go through the cast below.
  leadingDecimalSaturated(text.substr(0, end), INT_MIN, INT_MAX, value);
  return static_cast<int>(value);
}

std::u16string traceName(const TraceRecord& record) {
  std::u16string_view text = record.text();
  size_t first = nthBar(text, 1);
  size_t second = nthBar(text, 2);
  // When a second bar exists, the first bar exists too and comes before it. In "7|Foo|x", first =
  // 1 and second = 5, so the name is substr(2, 3) = "Foo".
  if (second == npos) return {};
  return std::u16string(text.substr(first + 1, second - first - 1));
}

std::u16string traceLocation(const TraceRecord& record) { return afterBar(record, 2); }

std::u16string traceToken(const TraceRecord& record) {
  std::u16string_view text = record.text();
  size_t second = nthBar(text, 2);
  if (second == npos) return {};
  size_t backslash = text.find(u'\\', second + 1);
  if (backslash == npos) return {};
  // The "+" must stand right before the backslash with at least one character before it.
  if (backslash < second + 3 || text[backslash - 1] != u'+') return {};
  return std::u16string(text.substr(second + 1, backslash - 1 - (second + 1)));
}

bool traceFilePath(const TraceRecord& record, const LocationTokenTable& tokens,
                   std::u16string& path) {
  path.clear();
  std::u16string location = traceLocation(record);
  if (location.empty()) return false;
  std::u16string token = traceToken(record);
  if (token.empty()) {
    path = location;
    return true;
  }
  std::u16string folder;
  // A zero result from lookup is taken to mean that the token is unknown.
  if (tokens.lookup(token, folder) == 0) return false;
  // The location continues after "token+" with its backslash.
  std::u16string_view rest = std::u16string_view(location).substr(token.size() + 1);
  if (folder.size() + rest.size() > kTraceTextMaxLength) return false;
  path = folder;
  path.append(rest);
  return true;
}

bool traceHive(const TraceRecord& record, RegistryHive& hive, std::ostream& diagnostics) {
  std::u16string_view text = record.text();
  size_t begin = 0, end = 0;
  if (!hiveField(text, begin, end)) return false;
  std::u16string_view name = text.substr(begin, end - begin);
  for (const HiveName& known : kHiveNames) {
    if (name == known.name) {
      hive = known.hive;
      return true;
    }
  }
  // This line is only written for an unknown name. A record that has no delimiter at all returned
  // false above without writing anything.
  diagnostics << "invalid registry key: " << toUtf8(text.substr(0, end)) << '\n';
  diagnostics.flush();
  return false;
}

std::u16string traceHiveName(const TraceRecord& record) {
  std::u16string_view text = record.text();
  size_t begin = 0, end = 0;
  if (!hiveField(text, begin, end)) return {};
  return std::u16string(text.substr(begin, end - begin));
}

std::u16string traceKeyPath(const TraceRecord& record) {
  std::u16string_view text = record.text();
  size_t third = nthBar(text, 3);
  size_t fourth = nthBar(text, 4);
  if (third == npos || fourth == npos) return {};
  size_t begin = third + 1;
  // Only one leading backslash is removed, and only when the field is not empty.
  if (begin < fourth && text[begin] == u'\\') ++begin;
  return std::u16string(text.substr(begin, fourth - begin));
}

std::u16string traceValueName(const TraceRecord& record) { return afterBar(record, 4); }

std::u16string traceDisplayText(const TraceRecord& record) {
  std::u16string display = traceHiveName(record);
  display.push_back(u'\\');
  // For hive "HKEY_USERS", key "S\K\" and value "V", the result is "HKEY_USERS\S\K\V". A key path
  // without a trailing backslash runs straight into the value name.
  display.append(traceKeyPath(record));
  display.append(traceValueName(record));
  return display;
}

}  // namespace vorunda
