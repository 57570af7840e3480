// Whether a file can be opened for reading, as the trace checks test it.
#pragma once

#include <string>

namespace vorunda {

class FileProbe {
 public:
  virtual ~FileProbe() = default;

  // CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, no security attributes,
  // OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, no template); a handle that opens is closed at
  // once. True only when the open succeeded: a missing file, a folder (no backup
  // semantics), a file locked against shared reading or one the user may not read gives
  // false.
  virtual bool opensForReading(const std::u16string& path) = 0;
};

// The process's real file system (Windows only).
FileProbe& systemFileProbe();

}  // namespace vorunda
