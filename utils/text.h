// The one text module of the program, the server and the tools. The program's text is
// UTF-16 (std::u16string); here are the few text operations every subsystem shares, the
// conversions between UTF-16, UTF-8 and Windows-1252, and the system ANSI code page.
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

// UTF-16 -> UTF-8; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view text);

// Appends the UTF-8 form of `unitCount` UTF-16 code units stored little-endian at `units`
// (2 bytes each, low byte first); an unpaired surrogate becomes U+FFFD.
void appendUtf16leAsUtf8(const unsigned char* units, size_t unitCount, std::string& out);

// The two ways this system decodes 8-bit text.
//
// Windows' policy, for the ANSI text of the program (trace records, the reply's names):
// Windows-1252 decoded as MultiByteToWideChar decodes code page 1252. Every byte maps; the
// five bytes the code page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1
// control of the same value.
std::u16string windows1252ToUtf16(std::string_view text);

// The strict policy, for text the update server accepts (names, addresses): UTF-8 that is
// valid in every respect. False for an invalid lead or continuation byte, an overlong or
// truncated sequence, a surrogate, or a code point beyond U+10FFFF; `out` is then
// unspecified.
bool utf8ToUtf16Strict(std::string_view text, std::u16string& out);

// UTF-8 -> UTF-16 for tools, tests and diagnostics: the strict decoder, but each byte that
// does not start a valid sequence becomes U+FFFD, and a sequence cut off by the end of the
// text becomes one U+FFFD.
std::u16string fromUtf8(std::string_view text);

// Encodes to Windows-1252. False, with `out` unspecified, when a character has no byte in
// the code page (the C1 controls of the five unassigned bytes have none either).
bool utf16ToWindows1252(std::u16string_view text, std::string& out);

// Strict UTF-8 to Windows-1252, as the update server writes malware names: false when the
// text is not strictly valid UTF-8 or holds a character Windows-1252 cannot write.
bool utf8ToWindows1252(std::string_view utf8, std::string& out);

// True when `text` is strictly valid UTF-8 without control characters (below 0x20, 0x7F).
bool isPrintableUtf8(std::string_view text);

// The bytes of UTF-16 text in little-endian order, as the program's files and the lookup
// document carry it (no byte-order mark).
std::string utf16leBytes(std::u16string_view text);

// Decimal text of a signed or unsigned number, as "%d" / "%u" would print it.
std::u16string decimalText(long long value);

}  // namespace vorunda
