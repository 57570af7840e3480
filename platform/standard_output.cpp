// The narrow stream both platforms write the same way: the C run-time's stdout.
#include "platform/standard_output.h"

#include <cstdio>

namespace vorunda {

void StdoutLines::narrowLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace vorunda
