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

// Replaces `path` with a file of exactly these bytes so that a reader finds either the old
// file whole or the new one whole, never a mix or nothing: the bytes go to a temporary
// file beside it (the same folder, so the same volume), which then takes the place of
// any earlier file (MoveFileExW with MOVEFILE_REPLACE_EXISTING and MOVEFILE_WRITE_THROUGH
// on Windows, rename natively). On failure the temporary file is removed, an earlier
// file stays as it was, `reason` receives the system's message as writeWholeFile gives
// it, and the result is false.
bool replaceWholeFile(const std::u16string& path, const void* data, size_t size,
                      std::u16string& reason);

}  // namespace vorunda
