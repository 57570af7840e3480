// ShellOpen through ShellExecuteW.
#include "platform/shell_open.h"

#include <windows.h>

#include <shellapi.h>

#include "platform/win32/wide.h"

namespace vorunda {
namespace {

class Win32ShellOpen final : public ShellOpen {
 public:
  bool open(const std::u16string& target) override {
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", wide(target), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecuteW signals success with a value above 32; smaller values are error codes.
    return reinterpret_cast<INT_PTR>(result) > 32;
  }
};

}  // namespace

ShellOpen& systemShellOpen() {
  static Win32ShellOpen shell;
  return shell;
}

}  // namespace vorunda
