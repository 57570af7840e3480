// MD5 of byte buffers in memory, with its digest text. The byte counter is 32 bits wide
// and the length field of the padding carries only the lower 32 bits of the bit count,
// so the digest equals the published MD5 for every input shorter than 512 MiB and
// differs from it for longer ones; the lookup service knows the signatures in this form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/digest_blocks.h"

namespace vorunda {

// One digest computation at a time: initialise, update any number of times, final; then
// it may be initialised again. Not to be shared between threads.
class Md5Digest {
 public:
  // Sets the chaining value to the standard initial words and clears the count. The first
  // call on a context also builds its rotation and constant tables (the constants from
  // sines, once per context); later calls keep them.
  void initialise();

  // Consumes length bytes. A length of 0 does nothing.
  void update(const uint8_t* bytes, size_t length);

  // Pads and processes the last block or two, then writes the 16-byte digest to binary
  // and its 32-unit lower-case text with a terminator to text (33 units).
  void final(uint8_t binary[16], char16_t text[33]);

 private:
  // Compresses blockCount whole 64-byte blocks into the chaining value.
  void compress(const uint8_t* blocks, size_t blockCount);

  uint32_t state_[4] = {};
  uint32_t rotation_[64] = {};
  uint32_t constant_[64] = {};
  uint8_t prepared_ = 0;
  DigestBlocks blocks_;
};

// Initialises context, updates it with the data when length is not 0, and finalises into
// binary and text.
void md5OneShot(Md5Digest& context, size_t length, const uint8_t* data, uint8_t binary[16],
                char16_t text[33]);

}  // namespace vorunda
