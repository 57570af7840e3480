// Standard output natively: one byte-oriented stream, wide text written as UTF-8.
#include <cstdio>

#include "platform/standard_output.h"
#include "platform/text.h"

namespace vorunda {

void writeWideOutputLine(std::u16string_view line) { writeNarrowOutputLine(toUtf8(line)); }

void writeNarrowOutputLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace vorunda
