// Fuzz target: judging a version reply and parsing its stamp.
#include <cstdint>
#include <cstdlib>

#include "lookup/version_query.h"

using namespace vorunda;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The distinct starting values show whether any field of the stamp was written.
  UpdateStamp stamp{1, 2, 3, 4, 5, 6};
  VersionReplyResult result = readVersionReply(reinterpret_cast<const char*>(data), size, stamp);
  if (result.fieldsStored < 0 || result.fieldsStored > 6) std::abort();
  // Every verdict except bodyRead must report zero fields stored and leave the first and last
  // fields untouched.
  if (result.verdict != VersionReply::bodyRead &&
      (result.fieldsStored != 0 || stamp.year != 1 || stamp.second != 6)) {
    std::abort();
  }
  return 0;
}
