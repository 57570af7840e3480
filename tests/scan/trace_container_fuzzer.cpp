// Fuzzes reading a whole trace container: verification, then (digest or not, so that
// mutated containers reach them) the section table, zlib, the conversion and the split.
// The build defines TRACE_FUZZ_SKIP_DIGEST for this target; without it the second half
// runs only for verified containers, as in the program.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/codepage.h"
#include "utils/text.h"
#include "scan/trace_container.h"
#include "scan/trace_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorunda;
  bool verified = checkTraceContainer(data, size) == TraceContainerCheck::Valid;
#ifndef TRACE_FUZZ_SKIP_DIGEST
  if (!verified) return 0;
#else
  (void)verified;
#endif
  std::string ansi;
  if (inflateTraceSection(data, size, ansi) != TraceSectionRead::Inflated) return 0;
  std::u16string text = ansiToUtf16(ansi);
  size_t counted = countTraceLines(text);
  std::vector<TraceRecord> records = splitTraceLines(text);
  if (records.size() != counted) __builtin_trap();
  for (const TraceRecord& record : records)
    if (record.text().size() > kTraceTextMaxLength) __builtin_trap();
  return 0;
}
