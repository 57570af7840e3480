// A ProgramOutput for tests: keeps every line, the wide ones as UTF-8, in the order written.
#pragma once

#include <string>
#include <vector>

#include "platform/standard_output.h"
#include "utils/text.h"

namespace vorunda {

class RecordingOutput : public ProgramOutput {
 public:
  void wideLine(std::u16string_view line) override { lines.push_back("wide: " + toUtf8(line)); }
  void narrowLine(std::string_view line) override {
    lines.push_back("narrow: " + std::string(line));
  }
  std::vector<std::string> lines;
};

}  // namespace vorunda
