// Environment with GetTempPathW and GetEnvironmentVariableW into 260-unit buffers.
#include <windows.h>

#include "platform/environment.h"
#include "platform/win32/wide.h"

namespace vorunda {
namespace {

constexpr DWORD kBufferUnits = 260;

class Win32Environment final : public Environment {
 public:
  std::u16string tempPath() override {
    wchar_t buffer[kBufferUnits] = {};
    DWORD length = GetTempPathW(kBufferUnits, buffer);
    // A result of the buffer's size or more is the size the path would need: the buffer
    // holds nothing usable then.
    if (length == 0 || length >= kBufferUnits) return {};
    return std::u16string(utf16(buffer), length);
  }

  std::u16string variable(const std::u16string& name) override {
    wchar_t buffer[kBufferUnits] = {};
    DWORD length = GetEnvironmentVariableW(wide(name), buffer, kBufferUnits);
    if (length == 0 || length >= kBufferUnits) return {};
    return std::u16string(utf16(buffer), length);
  }
};

}  // namespace

Environment& systemEnvironment() {
  static Win32Environment instance;
  return instance;
}

}  // namespace vorunda
