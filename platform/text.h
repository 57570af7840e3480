// The program's text is UTF-16 (std::u16string); these are the few text operations that
// every subsystem shares, plus the conversion of 8-bit text in the system ANSI code page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorunda {

// Folds A to Z only; every other unit is returned unchanged.
inline char16_t asciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
inline char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

std::u16string asciiLowered(std::u16string_view text);

// Compares with A to Z folded; no other case folding.
bool equalsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b);

// Widens 7-bit text unit by unit (literals, numbers, protocol words).
std::u16string fromAscii(std::string_view text);

// UTF-8 <-> UTF-16 for tools, tests and diagnostics; unpaired surrogates and invalid
// bytes become U+FFFD.
std::string toUtf8(std::u16string_view text);
std::u16string fromUtf8(std::string_view text);

// Converts 8-bit text in the system ANSI code page to UTF-16: MultiByteToWideChar(CP_ACP)
// on Windows, the Windows-1252 table elsewhere. Implemented per platform.
std::u16string ansiToUtf16(std::string_view text);

// Windows-1252, available on every platform (the update server speaks it).
std::u16string windows1252ToUtf16(std::string_view text);
// Characters that Windows-1252 cannot represent become '?'.
std::string utf16ToWindows1252(std::u16string_view text);

// The bytes of UTF-16 text in little-endian order, as the program's files and the lookup
// document carry it (no byte-order mark).
std::string utf16leBytes(std::u16string_view text);

// Decimal text of a signed or unsigned number, as "%d" / "%u" would print it.
std::u16string decimalText(long long value);

}  // namespace vorunda
