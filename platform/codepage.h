// 8-bit text in the system ANSI code page (the trace records, the reply's malware names).
#pragma once

#include <string>
#include <string_view>

namespace vorunda {

// Converts 8-bit text in the system ANSI code page to UTF-16: MultiByteToWideChar(CP_ACP)
// on Windows, windows1252ToUtf16 elsewhere.
std::u16string ansiToUtf16(std::string_view text);

}  // namespace vorunda
