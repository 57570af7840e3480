// writeWholeFile with the C library, paths converted to UTF-8.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "platform/file_writer.h"
#include "utils/text.h"

namespace vorunda {

bool writeWholeFile(const std::u16string& path, const void* data, size_t size) {
  // Mode "wb" creates or truncates the file and writes bytes without newline translation.
  std::FILE* file = std::fopen(toUtf8(path).c_str(), "wb");
  if (!file) return false;
  // A size of 0 skips fwrite, so an empty file is a success.
  bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
  // The error of a failed write is saved because fclose may change errno; it is restored after the
  // close so the reason overload reports the write's error.
  const int error = ok ? 0 : errno;
  ok = (std::fclose(file) == 0) && ok;
  if (error) errno = error;
  return ok;
}

bool writeWholeFile(const std::u16string& path, const void* data, size_t size,
                    std::u16string& reason) {
  reason.clear();
  // errno is cleared so a stale value is not reported; if the failure set none, `reason` stays
  // empty.
  errno = 0;
  if (writeWholeFile(path, data, size)) return true;
  if (errno) reason = fromUtf8(std::strerror(errno));
  return false;
}

bool replaceWholeFile(const std::u16string& path, const void* data, size_t size,
                      std::u16string& reason) {
  // The temporary name adds ".<pid>.tmp" to the path, which keeps it in the same folder, and the
  // process id keeps two processes from sharing it.
  const std::u16string temporary = path + u"." + decimalText(uint32_t(getpid())) + u".tmp";
  if (!writeWholeFile(temporary, data, size, reason)) {
    std::remove(toUtf8(temporary).c_str());
    return false;
  }
  if (std::rename(toUtf8(temporary).c_str(), toUtf8(path).c_str()) == 0) return true;
  // The reason is taken before remove, which may change errno.
  reason = fromUtf8(std::strerror(errno));
  std::remove(toUtf8(temporary).c_str());
  return false;
}

}  // namespace vorunda
