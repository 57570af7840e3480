// Writing a whole file at once, as the debug dumps and reports do.
#pragma once

#include <cstddef>
#include <string>

namespace vorunda {

// Creates or truncates `path` (CreateFileW with GENERIC_WRITE, no sharing, CREATE_ALWAYS)
// and writes `size` bytes. Returns false when the file cannot be created or not every
// byte was written.
bool writeWholeFile(const std::u16string& path, const void* data, size_t size);

}  // namespace vorunda
