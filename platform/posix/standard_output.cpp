// Standard output natively: one byte-oriented stream, wide text written as UTF-8.
#include "platform/standard_output.h"
#include "utils/text.h"

namespace vorunda {
namespace {

class PosixStandardOutput : public StdoutLines {
 public:
  void wideLine(std::u16string_view line) override { narrowLine(toUtf8(line)); }
};

}  // namespace

ProgramOutput& standardOutput() {
  static PosixStandardOutput output;
  return output;
}

}  // namespace vorunda
