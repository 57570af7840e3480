// Native builds are never a 32-bit process on 64-bit Windows.
#include "platform/wow64.h"

namespace vorunda {

bool processIsWow64() { return false; }

}  // namespace vorunda
