// writeWholeFile with the C library, paths converted to UTF-8.
#include <cstdio>

#include "platform/file_writer.h"
#include "platform/text.h"

namespace vorunda {

bool writeWholeFile(const std::u16string& path, const void* data, size_t size) {
  std::FILE* file = std::fopen(toUtf8(path).c_str(), "wb");
  if (!file) return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
  ok = (std::fclose(file) == 0) && ok;
  return ok;
}

}  // namespace vorunda
