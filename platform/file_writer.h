// Writing a whole file at once, as the debug dumps and reports do.
#pragma once

#include <cstddef>
#include <string>

namespace vorunda {

// Creates or truncates `path` (CreateFileW with GENERIC_WRITE, no sharing, CREATE_ALWAYS)
// and writes `size` bytes. Returns false when the file cannot be created or not every
// byte was written.
bool writeWholeFile(const std::u16string& path, const void* data, size_t size);

// The same, and on failure `reason` receives the system's message for the error
// (FormatMessageW of the last error on Windows, strerror natively), without a final line
// break; empty when the system has none.
bool writeWholeFile(const std::u16string& path, const void* data, size_t size,
                    std::u16string& reason);

}  // namespace vorunda
