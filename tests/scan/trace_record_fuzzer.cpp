// Fuzzes the field readers over one record's text: every reader stays within the record
// and what it returns fits the record.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "utils/text.h"
#include "scan/location_token_table.h"
#include "scan/trace_record.h"

namespace {

// A registry in which no key opens: openKey returns 0 for every key, enumValue returns 259 and
// queryValue returns 2. The table is then built with nothing taken from the registry.
class NoRegistry final : public vorunda::Registry {
 public:
  vorunda::RegistryKey openKey(vorunda::RegistryHive, const std::u16string&, vorunda::RegistryView) override {
    return 0;
  }
  long enumValue(vorunda::RegistryKey, uint32_t, uint32_t, std::u16string&, uint32_t&) override { return 259; }
  long queryValue(vorunda::RegistryKey, const std::u16string&, uint32_t, uint32_t&, std::u16string&) override {
    return 2;
  }
  void closeKey(vorunda::RegistryKey) override {}
};

class FixedEnvironment final : public vorunda::Environment {
 public:
  // The temporary folder is 200 units plus a backslash. A record using the temp token can then
  // resolve to a path near kTraceTextMaxLength, which is the limit the path check below guards.
  std::u16string tempPath() override { return std::u16string(200, u't') + u"\\"; }
  std::u16string variable(const std::u16string&) override { return u"C:\\users\\fuzz"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorunda;
  // Built once, on the first input, by the lambda. Every later input resolves against the same
  // table.
  static LocationTokenTable tokens = [] {
    NoRegistry registry;
    FixedEnvironment environment;
    LocationTokenTable table;
    table.build(registry, environment);
    return table;
  }();

  // The input bytes are converted as Windows-1252 text before the record is made. The record then
  // cuts its text at 259 units and at the first NUL.
  TraceRecord record(windows1252ToUtf16(std::string(reinterpret_cast<const char*>(data), size)));
  const size_t length = record.text().size();
  // The result is unused. The call only has to return without fault.
  traceKind(record);
  // Each of these fields is taken from the record's text, so none may be longer than the text.
  // __builtin_trap aborts, and the fuzzer reports the input.
  if (traceName(record).size() > length || traceLocation(record).size() > length ||
      traceToken(record).size() > length || traceKeyPath(record).size() > length ||
      traceValueName(record).size() > length || traceHiveName(record).size() > length)
    __builtin_trap();
  std::u16string path;
  // A resolved path may be longer than the record, because a token expands to a folder, but it
  // must still fit kTraceTextMaxLength.
  if (traceFilePath(record, tokens, path) && path.size() > kTraceTextMaxLength) __builtin_trap();
  std::ostringstream diagnostics;
  RegistryHive hive;
  // Unknown hives write a line to diagnostics. The result is not judged here.
  traceHive(record, hive, diagnostics);
  if (traceDisplayText(record).size() > kTraceTextMaxLength) __builtin_trap();
  return 0;
}
