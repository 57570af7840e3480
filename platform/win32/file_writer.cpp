// writeWholeFile with CreateFileW and WriteFile.
#include <windows.h>

#include "platform/file_writer.h"
#include "utils/text.h"
#include "platform/win32/wide.h"

namespace vorunda {

namespace {

// FormatMessageW allocates the text itself, freed here with LocalFree; trailing CR, LF and spaces
// are stripped, so "Access is denied.\r\n" becomes "Access is denied.".
std::u16string systemMessage(DWORD error) {
  wchar_t* text = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::u16string message;
  if (length && text) message.assign(utf16(text), length);
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r' ||
                              message.back() == u' '))
    message.pop_back();
  return message;
}

}  // namespace

bool writeWholeFile(const std::u16string& path, const void* data, size_t size,
                    std::u16string& reason) {
  reason.clear();
  // GetLastError is read right after the plain overload returns, which restores the failing code
  // just before returning.
  if (writeWholeFile(path, data, size)) return true;
  reason = systemMessage(GetLastError());
  return false;
}

bool writeWholeFile(const std::u16string& path, const void* data, size_t size) {
  // CREATE_ALWAYS creates the file or truncates an existing one, and share mode 0 keeps others
  // from opening it while it is written. A size of 0 leaves an empty file.
  HANDLE file = CreateFileW(wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const char* bytes = static_cast<const char*>(data);
  bool ok = true;
  while (size > 0 && ok) {
    // WriteFile takes a DWORD count, so large buffers go out in pieces of at most 1 GiB.
    DWORD chunk = size > 0x40000000 ? 0x40000000 : DWORD(size);
    DWORD written = 0;
    ok = WriteFile(file, bytes, chunk, &written, nullptr) && written == chunk;
    bytes += chunk;
    size -= chunk;
  }
  // The error is captured before CloseHandle can overwrite it; a short write that set no error is
  // reported as ERROR_WRITE_FAULT.
  const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
  CloseHandle(file);
  if (!ok) SetLastError(error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error);
  return ok;
}

bool replaceWholeFile(const std::u16string& path, const void* data, size_t size,
                      std::u16string& reason) {
  // The temporary file sits next to the target, so the move below stays on one volume; for example
  // "a.dat" in process 4120 becomes "a.dat.4120.tmp".
  const std::u16string temporary =
      path + u"." + decimalText(uint32_t(GetCurrentProcessId())) + u".tmp";
  if (!writeWholeFile(temporary, data, size, reason)) {
    DeleteFileW(wide(temporary));
    return false;
  }
  // MoveFileExW swaps the finished file in, replacing any existing one and flushing before it
  // returns. On failure the temporary file is removed and the target is left as it was.
  if (MoveFileExW(wide(temporary), wide(path), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  reason = systemMessage(GetLastError());
  DeleteFileW(wide(temporary));
  return false;
}

}  // namespace vorunda
