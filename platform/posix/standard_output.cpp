// Standard output natively: one byte-oriented stream, wide text written as UTF-8.
#include <cstdio>

#include "platform/standard_output.h"
#include "utils/text.h"

namespace vorunda {
namespace {

class PosixStandardOutput : public ProgramOutput {
 public:
  void wideLine(std::u16string_view line) override { narrowLine(toUtf8(line)); }
  void narrowLine(std::string_view line) override {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
};

}  // namespace

ProgramOutput& standardOutput() {
  static PosixStandardOutput output;
  return output;
}

}  // namespace vorunda
