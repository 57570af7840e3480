// FileProbe with CreateFileW.
#include <windows.h>

#include "platform/file_probe.h"
#include "platform/win32/wide.h"

namespace vorunda {
namespace {

class Win32FileProbe final : public FileProbe {
 public:
  bool opensForReading(const std::u16string& path) override {
    // The open fails on a missing file, on a denied read, and also when another process holds the
    // file open for writing, because only read sharing is offered.
    HANDLE file = CreateFileW(wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // The handle is closed at once; only whether the open worked is reported.
    CloseHandle(file);
    return true;
  }
};

}  // namespace

FileProbe& systemFileProbe() {
  static Win32FileProbe instance;
  return instance;
}

}  // namespace vorunda
