// The diagnostic lines the program writes to its standard output streams, which a
// windowed program does not show but a console or a test can read.
#pragma once

#include <string>
#include <string_view>

namespace vorunda {

// Writes `line` and a newline to the wide standard output stream (UTF-8 natively), then
// flushes it.
void writeWideOutputLine(std::u16string_view line);

// Writes `line` and a newline to the narrow standard output stream, then flushes it.
void writeNarrowOutputLine(std::string_view line);

}  // namespace vorunda
