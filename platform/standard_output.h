// ProgramOutput: the lines the program writes to its standard output streams ("failed",
// "error: N", "Results:"), which a windowed program does not show but a console or a test
// can read. Library code writes them to the ProgramOutput its caller hands in and never
// picks a stream itself; the program hands in standardOutput(), tests a recorder.
#pragma once

#include <string>
#include <string_view>

namespace vorunda {

class ProgramOutput {
 public:
  virtual ~ProgramOutput() = default;
  // One line for the wide stream (UTF-8 natively); the newline is added.
  virtual void wideLine(std::u16string_view line) = 0;
  // One line for the narrow stream; the newline is added.
  virtual void narrowLine(std::string_view line) = 0;
};

// Lines to the C run-time's stdout: the narrow stream of both platforms' standard output,
// which differ only in how they write wide lines.
class StdoutLines : public ProgramOutput {
 public:
  void narrowLine(std::string_view line) override;
};

// The process's standard output: each line written with a newline and flushed at once.
ProgramOutput& standardOutput();

}  // namespace vorunda
