// The text form of a binary digest: two lower-case hexadecimal UTF-16 units per byte,
// in byte order, followed by a terminator.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorunda {

// Writes 2 × length units and a terminating 0 to text, which must hold 2 × length + 1.
void hexDigest(const uint8_t* digest, size_t length, char16_t* text);

}  // namespace vorunda
