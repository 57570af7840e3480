// Word helpers shared by the digest implementations: rotations and 32-bit words read and
// written in a stated byte order, built from bytes so that alignment never matters.
#pragma once

#include <cstdint>

#if defined(__GNUC__)
#define VORUNDA_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define VORUNDA_ALWAYS_INLINE inline
#endif

namespace vorunda {
namespace digest_words {

VORUNDA_ALWAYS_INLINE uint32_t rotateLeft(uint32_t x, uint32_t n) {
  return (x << (n & 31)) | (x >> ((32 - n) & 31));
}

VORUNDA_ALWAYS_INLINE uint32_t readLittleEndian32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

VORUNDA_ALWAYS_INLINE uint32_t readBigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

VORUNDA_ALWAYS_INLINE void writeLittleEndian32(uint8_t* p, uint32_t value) {
  p[0] = uint8_t(value);
  p[1] = uint8_t(value >> 8);
  p[2] = uint8_t(value >> 16);
  p[3] = uint8_t(value >> 24);
}

VORUNDA_ALWAYS_INLINE void writeBigEndian32(uint8_t* p, uint32_t value) {
  p[0] = uint8_t(value >> 24);
  p[1] = uint8_t(value >> 16);
  p[2] = uint8_t(value >> 8);
  p[3] = uint8_t(value);
}

}  // namespace digest_words
}  // namespace vorunda
