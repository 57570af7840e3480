// Fuzz target: the lookup reply reader, fed the input in chunks whose sizes the first
// four bytes choose, then told that the connection ended.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "lookup/reply_reader.h"

using namespace vorunda;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint8_t seeds[4] = {data[0], data[1], data[2], data[3]};
  data += 4;
  size -= 4;
  const std::vector<std::u16string> paths = {u"c:\\a.dll", u"c:\\b.dll", u"c:\\c.dll"};
  ReplyReader reader(paths, [&](const std::u16string& name, const std::u16string& path) {
    if (name.size() > ReplyReader::kMaximumNameUnits) std::abort();
    if (path != paths[0] && path != paths[1] && path != paths[2]) std::abort();
  });
  size_t offset = 0;
  for (size_t i = 0; offset < size; ++i) {
    size_t chunk = std::min<size_t>(seeds[i % 4] % 200 + 1, size - offset);
    int state = reader.append(reinterpret_cast<const char*>(data) + offset, long(chunk));
    offset += chunk;
    if (reader.cursor() > reader.used()) std::abort();
    if (state == ReplyReader::kComplete) {
      if (!reader.headersDone() || reader.contentLength() < 0) std::abort();
      if (reader.used() - reader.bodyStart() < uint64_t(reader.contentLength())) std::abort();
      break;
    }
    // A fault is final: nothing more is taken.
    if (reader.fault() != ReplyFault::None && reader.append("\n", 1) != ReplyReader::kIncomplete)
      std::abort();
  }
  // Only a whole status-200 reply without a fault is complete.
  if (reader.endOfStream() == ReplyReader::kComplete &&
      (reader.fault() != ReplyFault::None || reader.statusCode() != 200 || !reader.headersDone()))
    std::abort();
  return 0;
}
