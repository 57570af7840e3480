// Text the update server needs at its edges: percent-decoded addresses and HTML-escaped
// page text. Decoding and encoding (the Windows-1252 names of the lookup reply, the UTF-16LE
// values of the lookup document, strict UTF-8) come from the one text module,
// utils/text.h: utf8ToWindows1252, appendUtf16leAsUtf8, isPrintableUtf8.
#pragma once

#include <string>
#include <string_view>

#include "utils/text.h"

namespace vorunda::server {

// Decodes %XX escapes; '+' stays '+'. A '%' not followed by two hexadecimal digits is
// kept as it is.
std::string percentDecode(std::string_view text);

// Escapes &, <, >, " and ' for use in HTML text and attribute values.
std::string htmlEscape(std::string_view text);

}  // namespace vorunda::server
