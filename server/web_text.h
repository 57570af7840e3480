// Text conversions the update server needs at its edges: the Windows-1252 names of the
// lookup reply, UTF-16LE values of the lookup document, percent-decoded addresses and
// HTML-escaped page text.
#pragma once

#include <string>
#include <string_view>

namespace vorunda::server {

// Converts UTF-8 text to Windows-1252. Returns false, leaving `out` unspecified, when the
// text is not valid UTF-8 or holds a character that Windows-1252 cannot write.
bool utf8ToWindows1252(std::string_view utf8, std::string& out);

// Appends the UTF-8 form of the UTF-16LE code units in `units` (2 bytes each, low byte
// first). An unpaired surrogate becomes U+FFFD.
void appendUtf16leAsUtf8(const unsigned char* units, size_t unitCount, std::string& out);

// Decodes %XX escapes; '+' stays '+'. A '%' not followed by two hexadecimal digits is
// kept as it is.
std::string percentDecode(std::string_view text);

// Escapes &, <, >, " and ' for use in HTML text and attribute values.
std::string htmlEscape(std::string_view text);

// True when `text` is valid UTF-8 without control characters (below 0x20, 0x7F).
bool isPrintableUtf8(std::string_view text);

}  // namespace vorunda::server
