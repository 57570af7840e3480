// ResourceIni: the reader of the UTF-16 INI texts the program carries as resources
// (CONFIG and the STRING_DATA tables). Every lookup scans the text afresh; there is no
// parsed tree and no cache.
//
// Format, as this reader sees it:
//  - CR and LF each separate lines, in any combination.
//  - "[" starts a section header wherever it stands; the name runs to the next "]",
//    across line breaks if need be.
//  - A key line is "name=value". Nothing is trimmed: blanks around names and around "="
//    belong to the name or the value.
//  - Names compare with only A to Z folded. A name in the text longer than kMaxName
//    units matches no lookup.
//  - The key search starts after the section's header (or at the beginning of the text
//    when the section is missing) and runs to the end of the text, past later headers:
//    the first matching line wins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/module_resources.h"

namespace vorunda {

// The longest name (section or key) and the longest fixed value: 259 units, the 260-unit
// buffers of the program less their terminator.
constexpr size_t kMaxName = 259;
constexpr size_t kMaxFixedValue = 259;
// An integer value is converted only when it has at most this many units.
constexpr size_t kMaxIntegerUnits = 15;

// The custom resource `type`/`name` of `resources` as UTF-16 units, little-endian, two
// bytes a unit (a trailing odd byte is dropped). The text is kept exactly as stored: a
// byte-order mark stays its first unit. Empty when the resource does not exist.
std::u16string loadUtf16Resource(ModuleResources& resources, const std::u16string& type,
                                 const std::u16string& name);

// Index of the first LF at or after the "]" that closes the first header named
// `section`; 0 when there is no such header or no LF after it.
size_t findSection(std::u16string_view text, std::u16string_view section);

// Looks `key` up after [section] and stores the value with its escapes resolved
// (backslash + n/N gives LF, + r/R gives CR, + any other unit gives that unit, a
// backslash that ends the text stays). The value ends at CR, LF, a zero unit or the end
// of the text; a backslash directly before a line break takes the break into the value.
//
// readFixedValue keeps at most kMaxFixedValue units and returns the number kept.
// readValue has no limit and returns the value's length.
// Both return 0 and leave `out` untouched when the key is not found; a key with an
// empty value is found and stores an empty string.
size_t readFixedValue(std::u16string_view text, std::u16string_view section,
                      std::u16string_view key, std::u16string& out);
size_t readValue(std::u16string_view text, std::u16string_view section, std::u16string_view key,
                 std::u16string& out);

// Looks `key` up after [GUI] and stores its decimal value (parseDecimal) into `out`. The
// value is taken as it stands, without escapes. A value longer than kMaxIntegerUnits
// units leaves `out` untouched, except that a value of exactly 16 units that ends the
// text stores 0. Returns false, `out` untouched, when the key is not found.
bool readGuiInteger(std::u16string_view text, std::u16string_view key, int32_t& out);

// Base-10 conversion as the C library's wcstol does it for 32-bit longs: leading blanks
// (space, tab, LF, VT, FF, CR) skipped, an optional sign, digits up to the first
// non-digit; no digits gives 0; values outside the 32-bit signed range saturate.
int32_t parseDecimal(std::u16string_view units);

}  // namespace vorunda
