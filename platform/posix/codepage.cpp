// Outside Windows the system ANSI code page is taken to be Windows-1252.
#include "platform/codepage.h"
#include "utils/text.h"

namespace vorunda {

std::u16string ansiToUtf16(std::string_view text) { return windows1252ToUtf16(text); }

}  // namespace vorunda
