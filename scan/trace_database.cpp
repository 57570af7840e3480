// Loading and releasing the trace database.
#include "scan/trace_database.h"

#include <string>

#include "platform/codepage.h"
#include "utils/text.h"
#include "scan/trace_container.h"

namespace vorunda {

bool TraceDatabase::verifyContainer(const uint8_t* bytes, size_t size) {
  return checkTraceContainer(bytes, size) == TraceContainerCheck::Valid;
}

size_t TraceDatabase::load(const uint8_t* bytes, size_t size, Registry& registry,
                           Environment& environment, RegistryView view) {
  records_.clear();
  loadedWhole_ = false;
  std::string ansi;
  // Once the digest matches, the section must still inflate to exactly its declared size:
  // a container written wrongly but digested correctly gives no records rather than
  // records made of an unfilled buffer.
  if (size != 0 && verifyContainer(bytes, size) &&
      inflateTraceSection(bytes, size, ansi) == TraceSectionRead::Inflated) {
    std::u16string text = ansiToUtf16(ansi);
    std::string().swap(ansi);
    // More records than the bound: none, as for any other container the program cannot use.
    if (countTraceLines(text) <= kTraceRecordMax) {
      records_ = splitTraceLines(text);
      loadedWhole_ = true;
    }
  }
  tokens_.build(registry, environment, view);
  return records_.size();
}

void TraceDatabase::release() {
  std::vector<TraceRecord>().swap(records_);
  tokens_.release();
}

}  // namespace vorunda
