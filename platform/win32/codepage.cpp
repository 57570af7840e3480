// 8-bit text in the system ANSI code page, converted by Windows itself.
#include <windows.h>

#include "platform/codepage.h"
#include "utils/text.h"
#include "platform/win32/wide.h"

namespace vorunda {

std::u16string ansiToUtf16(std::string_view text) {
  if (text.empty()) return {};
  int length = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
  if (length <= 0) return {};
  std::u16string out(size_t(length), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide(out.data()), length);
  return out;
}

}  // namespace vorunda
