// One line of the trace database and the readers that take its fields apart. A record is
// "kind|name|..." with "|" between fields: a file trace (kind 6) names a location, a
// registry trace (kind 7) a hive, a key path and a value name.
#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace vorunda {

class LocationTokenTable;

constexpr int kFileTraceKind = 6;
constexpr int kRegistryTraceKind = 7;

// Records, paths and display texts live in buffers of 260 units: at most 259 characters
// and a terminator.
constexpr size_t kTraceTextCapacity = 260;
constexpr size_t kTraceTextMaxLength = kTraceTextCapacity - 1;

// A record's text, held in a buffer as long as the text (short texts inside the record
// itself), so that a database of many short records costs what their text costs, not a
// 260-unit block each. Text longer than 259 units is cut to 259; the text ends at the
// first NUL, as a C string would.
class TraceRecord {
 public:
  TraceRecord() = default;
  TraceRecord(std::u16string_view text);  // NOLINT: records are made from text freely

  std::u16string_view text() const { return text_; }

 private:
  std::u16string text_;
};

// The text before the first "|" read as a base-10 integer: leading blanks and one sign are
// accepted, reading stops at the first non-digit, no digits give 0. A record without any
// "|" has kind 0 (it is neither a file nor a registry trace).
int traceKind(const TraceRecord& record);

// The text between the first and the second "|", blanks kept; empty without a second "|".
std::u16string traceName(const TraceRecord& record);

// File traces: everything after the second "|" to the end, further "|" included; empty
// without a second "|".
std::u16string traceLocation(const TraceRecord& record);

// File traces: the location token, the text between the second "|" and a "+" that stands
// directly before the first backslash after that "|". Empty when there is no backslash,
// when the character before it is not "+", or when nothing precedes the "+".
std::u16string traceToken(const TraceRecord& record);

// File traces: the path the record names on this machine. With a token, the token's folder
// followed by the location from its first backslash on; without one, the location as it
// stands (relative texts are left for the file system to resolve). Returns false, path
// empty, when the record has no location, when its token is not in the table, or when the
// path would not fit 259 characters.
bool traceFilePath(const TraceRecord& record, const LocationTokenTable& tokens,
                   std::u16string& path);

// Registry traces: the hive named by the third field, which ends at the first blank,
// backslash or "|" after the second "|" (so "HKEY_LOCAL_MACHINE " and
// "HKEY_LOCAL_MACHINE\" both name HKEY_LOCAL_MACHINE). The name must be one of the five
// HKEY_ names exactly, upper case, no short forms. Returns false when the record ends
// before such a delimiter (silently) or when the name is unknown; then the line
// "invalid registry key: " followed by the record up to the end of the name is written to
// `diagnostics`.
bool traceHive(const TraceRecord& record, RegistryHive& hive, std::ostream& diagnostics);

// Registry traces: the hive name as written, delimited as above; empty when the record
// ends before a delimiter.
std::u16string traceHiveName(const TraceRecord& record);

// Registry traces: the text between the third and the fourth "|", without one leading
// backslash; trailing backslashes and blanks stay. Empty (a failure) when the fourth "|"
// is missing or nothing is left.
std::u16string traceKeyPath(const TraceRecord& record);

// Registry traces: everything after the fourth "|", blanks and backslashes kept; empty
// when the record names only a key or has no fourth "|".
std::u16string traceValueName(const TraceRecord& record);

// Registry traces: hive name, a backslash, key path and value name, with nothing between
// key path and value name. This is the text the progress, the detections and the log show.
std::u16string traceDisplayText(const TraceRecord& record);

}  // namespace vorunda
