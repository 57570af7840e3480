// Fuzz target: the search for the first section's raw data must stay inside the buffer
// and return a region that lies wholly within it, for any bytes; the search through a
// reader (the signature tool's, for files read in pieces) asks only for bytes inside the
// size and finds the same region with the same status.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "scan/file_signatures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that any read past the end is caught by the sanitizers.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size]);
  if (size) std::memcpy(copy.get(), data, size);
  size_t start = 0, length = 0;
  if (vorunda::firstSectionRegion(copy.get(), size, start, length)) {
    if (start >= size || length == 0 || length > size - start) std::abort();
    if (vorunda::sig3Length(length) > length) std::abort();
  } else if (start != 0 || length != 0) {
    std::abort();
  }
  const vorunda::RegionStatus inMemory = vorunda::findFirstSectionRegion(copy.get(), size, start, length);
  uint64_t readStart = 0, readLength = 0;
  const vorunda::RegionStatus read = vorunda::findFirstSectionRegion(
      uint64_t(size),
      [&](uint64_t offset, size_t count, uint8_t* out) {
        if (offset > size || count > size - offset) std::abort();
        std::memcpy(out, copy.get() + offset, count);
        return true;
      },
      readStart, readLength);
  if (read != inMemory || readStart != start || readLength != length) std::abort();
  return 0;
}
