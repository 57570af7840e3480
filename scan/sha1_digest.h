// SHA-1 of byte buffers in memory, with its digest text. As with MD5 the byte counter is
// 32 bits wide and the length field carries only the lower 32 bits of the bit count, so
// the digest equals the published SHA-1 for every input shorter than 512 MiB and differs
// from it for longer ones.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/digest_blocks.h"

namespace vorunda {

// Compresses blockCount whole 64-byte blocks into the chaining value H0..H4.
using Sha1CompressFunction = void (*)(uint32_t state[5], const uint8_t* blocks,
                                      size_t blockCount);

// One digest computation at a time: initialise, update any number of times, final; then
// it may be initialised again. Not to be shared between threads.
class Sha1Digest {
 public:
  // Sets H0..H4 to the standard initial words, clears the count and marks the context
  // prepared. Also picks the compression the processor runs fastest (the choice is made
  // once per process).
  void initialise();

  // The same with a given compression instead of the fastest one; tests and benchmarks
  // use it to run the whole digest through each path.
  void initialise(Sha1CompressFunction compress);

  // Consumes length bytes. A length of 0 does nothing.
  void update(const uint8_t* bytes, size_t length);

  // Pads and processes the last block or two, then writes the 20-byte digest to binary
  // and its 40-unit lower-case text with a terminator to text (41 units).
  void final(uint8_t binary[20], char16_t text[41]);

 private:
  uint32_t state_[5] = {};
  uint8_t prepared_ = 0;
  DigestBlocks blocks_;
  Sha1CompressFunction compress_ = nullptr;
};

// The two compressions. Both give the same result for every state and block; the digest
// uses the second where the processor has the SHA extensions.
void sha1CompressPortable(uint32_t state[5], const uint8_t* blocks, size_t blockCount);

// True when this build has the SHA-extensions path and the processor can run it (SHA,
// SSSE3 and SSE4.1); sha1CompressShaExtensions may only be called then.
bool sha1ShaExtensionsAvailable();
void sha1CompressShaExtensions(uint32_t state[5], const uint8_t* blocks, size_t blockCount);

}  // namespace vorunda
