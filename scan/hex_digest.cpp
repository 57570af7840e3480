// Lower-case hexadecimal text of a binary digest.
#include "scan/hex_digest.h"

namespace vorunda {

void hexDigest(const uint8_t* digest, size_t length, char16_t* text) {
  static const char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < length; ++i) {
    text[2 * i] = char16_t(kDigits[digest[i] >> 4]);
    text[2 * i + 1] = char16_t(kDigits[digest[i] & 0x0f]);
  }
  text[2 * length] = 0;
}

}  // namespace vorunda
