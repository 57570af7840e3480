// Filling the one placeholder of a text from the string tables: the first "%d" takes a
// number, the first "%s" a text, and "%%" stands for "%" wherever it appears.
#pragma once

#include <string>
#include <string_view>

namespace vorunda {

// `format` with its first "%<conversion>" replaced by `value` and each "%%" by "%". Any
// other "%" is kept as it stands, so a table with a stray conversion cannot make the
// program read an argument that is not there; an escaped "%%d" is a literal "%d".
std::u16string substitutePlaceholder(std::u16string_view format, char16_t conversion,
                                     std::u16string_view value);

// `format` with its first "%d" replaced by `value` in decimal (a negative value with its
// sign; a count above 2^31 is passed as int32_t by callers that print it as "%d" prints it).
std::u16string formatCount(std::u16string_view format, long long value);

// `format` with its first "%s" replaced by `text`.
std::u16string formatText(std::u16string_view format, std::u16string_view text);

}  // namespace vorunda
