// Fuzz target: the search for the first section's raw data must stay inside the buffer
// and return a region that lies wholly within it, for any bytes.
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
  return 0;
}
