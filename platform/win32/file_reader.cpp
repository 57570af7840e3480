// Whole-file reads with CreateFileW, GetFileSizeEx and ReadFile.
#include <windows.h>

#include <new>

#include "platform/file_reader.h"
#include "platform/win32/wide.h"

namespace vorunda {
namespace {

class Win32FileReader final : public FileReader {
 public:
  FileReadStatus readWholeFile(const std::u16string& path, FileBytes& bytes) override {
    // The size is cleared first, and again on any failure, so a caller never sees the size of a
    // partial read.
    bytes.size = 0;
    HANDLE file = CreateFileW(wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FileReadStatus::CannotOpen;
    FileReadStatus status = readOpened(file, bytes);
    CloseHandle(file);
    if (status != FileReadStatus::Ok) bytes.size = 0;
    return status;
  }

 private:
  static FileReadStatus readOpened(HANDLE file, FileBytes& bytes) {
    LARGE_INTEGER size = {};
    // A size that cannot be read, or a negative one, is reported as ShortRead.
    if (!GetFileSizeEx(file, &size) || size.QuadPart < 0) return FileReadStatus::ShortRead;
    // Files at or above kWholeFileLimit, or too large to address, are refused before any memory is
    // reserved.
    if (uint64_t(size.QuadPart) >= kWholeFileLimit || uint64_t(size.QuadPart) > SIZE_MAX)
      return FileReadStatus::TooLarge;
    const DWORD total = DWORD(size.QuadPart);
    // A failed reservation is reported as TooLarge, the same as an oversize file.
    if (!bytes.reserve(size_t(total))) return FileReadStatus::TooLarge;
    // ReadFile may deliver less than asked for; go on until the file's size is reached
    // or a read brings nothing.
    DWORD done = 0;
    while (done < total) {
      DWORD got = 0;
      // A read that returns zero bytes before the expected size is reached, for example because
      // the file shrank, ends as ShortRead instead of looping forever.
      if (!ReadFile(file, bytes.data.get() + done, total - done, &got, nullptr) || got == 0)
        return FileReadStatus::ShortRead;
      done += got;
    }
    bytes.size = total;
    return FileReadStatus::Ok;
  }
};

}  // namespace

FileReader& systemFileReader() {
  static Win32FileReader instance;
  return instance;
}

}  // namespace vorunda
