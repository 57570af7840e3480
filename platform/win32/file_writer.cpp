// writeWholeFile with CreateFileW and WriteFile.
#include <windows.h>

#include "platform/file_writer.h"
#include "platform/win32/wide.h"

namespace vorunda {

bool writeWholeFile(const std::u16string& path, const void* data, size_t size) {
  HANDLE file = CreateFileW(wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const char* bytes = static_cast<const char*>(data);
  bool ok = true;
  while (size > 0 && ok) {
    DWORD chunk = size > 0x40000000 ? 0x40000000 : DWORD(size);
    DWORD written = 0;
    ok = WriteFile(file, bytes, chunk, &written, nullptr) && written == chunk;
    bytes += chunk;
    size -= chunk;
  }
  CloseHandle(file);
  return ok;
}

}  // namespace vorunda
