// The one place where the program's UTF-16 text meets the Win32 wchar_t APIs.
#pragma once

#include <string>

static_assert(sizeof(wchar_t) == 2, "Win32 wide characters are UTF-16 units");

namespace vorunda {

inline const wchar_t* wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}
inline wchar_t* wide(char16_t* text) { return reinterpret_cast<wchar_t*>(text); }
inline const char16_t* utf16(const wchar_t* text) {
  return reinterpret_cast<const char16_t*>(text);
}

}  // namespace vorunda
