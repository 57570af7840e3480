// Reading a whole file into memory at once, as the signature builder does: one open, one
// size query, the read, one close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

namespace vorunda {

enum class FileReadStatus {
  Ok,
  CannotOpen,  // missing, access denied, sharing violation, a path the system cannot open
  TooLarge,    // 4 GiB or more, or no memory for a buffer of its size
  ShortRead,   // the file delivered fewer bytes than its size, or the read failed
  NotARegularFile,  // natively: a folder, FIFO, socket or device, which has no size to read
};

// The bytes of one file: data[0] to data[size - 1]. The buffer may be larger than the
// file (capacity) and is kept from one read to the next, so a pass over many files
// allocates only when a file is larger than every one before it: fresh memory for each
// file costs a page fault per page, which under Wine tripled the time of the reads.
struct FileBytes {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
  size_t capacity = 0;

  // Makes room for `count` bytes, keeping the buffer when it is large enough. Returns
  // false when no memory could be had (the buffer is then gone).
  bool reserve(size_t count) {
    if (data && count <= capacity) return true;
    data.reset(new (std::nothrow) uint8_t[count ? count : 1]);
    capacity = data ? (count ? count : 1) : 0;
    return bool(data);
  }
};

class FileReader {
 public:
  virtual ~FileReader() = default;

  // Opens `path` for reading, sharing read access only (CreateFileW with GENERIC_READ,
  // FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL), takes its size (GetFileSizeEx),
  // reads it whole (ReadFile) and closes it. On Ok `bytes` holds exactly the file's bytes
  // (size 0 for an empty file), in its buffer when that is large enough; on any other
  // status its size is 0.
  virtual FileReadStatus readWholeFile(const std::u16string& path, FileBytes& bytes) = 0;
};

// Files are read whole only below this size: a module image never reaches it, and a
// larger file cannot be read with one 32-bit length.
constexpr uint64_t kWholeFileLimit = uint64_t(1) << 32;

// The running system's files: Win32 on Windows, the C library elsewhere (paths converted
// to UTF-8).
FileReader& systemFileReader();

}  // namespace vorunda
