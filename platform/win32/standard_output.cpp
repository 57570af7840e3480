// Standard output on Windows: the C run-time's wide and narrow writes to stdout.
#include <cstdio>
#include <cwchar>

#include "platform/standard_output.h"
#include "platform/win32/wide.h"

namespace vorunda {
namespace {

class Win32StandardOutput : public StdoutLines {
 public:
  void wideLine(std::u16string_view line) override {
    std::u16string text(line);
    text += u'\n';
    std::fputws(wide(text), stdout);
    std::fflush(stdout);
  }
};

}  // namespace

ProgramOutput& standardOutput() {
  static Win32StandardOutput output;
  return output;
}

}  // namespace vorunda
