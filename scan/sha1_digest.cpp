// SHA-1 (FIPS 180-1) with a 32-bit byte counter, and its portable compression: 80 rounds
// unrolled at compile time over a 16-word circular message schedule.
#include "scan/sha1_digest.h"

#include <cstring>
#include <utility>

#include "scan/digest_words.h"
#include "scan/hex_digest.h"

namespace vorunda {
namespace {

using namespace digest_words;

// One round. The five chaining words stay in place and their roles rotate: in round t
// the word playing A is v[(5 - t % 5) % 5], followed by B, C, D and E. The round adds
// its result into E's word and rotates B's, which is the standard shift of the words.
template <unsigned kRound>
VORUNDA_ALWAYS_INLINE void sha1Round(uint32_t (&v)[5], uint32_t (&w)[16], const uint8_t* block) {
  constexpr unsigned a = (5 - kRound % 5) % 5;
  constexpr unsigned b = (a + 1) % 5;
  constexpr unsigned c = (a + 2) % 5;
  constexpr unsigned d = (a + 3) % 5;
  constexpr unsigned e = (a + 4) % 5;
  uint32_t word;
  if constexpr (kRound < 16) {
    word = readBigEndian32(block + 4 * kRound);
  } else {
    word = rotateLeft(w[(kRound - 3) % 16] ^ w[(kRound - 8) % 16] ^ w[(kRound - 14) % 16] ^
                          w[kRound % 16],
                      1);
  }
  w[kRound % 16] = word;
  // What does not depend on this round's B (the previous round's rotation) is added first.
  uint32_t sum = v[e] + word;
  if constexpr (kRound < 20) {
    sum += 0x5a827999u;
    sum += v[d] ^ (v[b] & (v[c] ^ v[d]));  // choose
  } else if constexpr (kRound < 40) {
    sum += 0x6ed9eba1u;
    sum += v[b] ^ v[c] ^ v[d];  // parity
  } else if constexpr (kRound < 60) {
    sum += 0x8f1bbcdcu;
    // Majority; the two terms share no bits, so or is add.
    sum += v[c] & v[d];
    sum += v[b] & (v[c] ^ v[d]);
  } else {
    sum += 0xca62c1d6u;
    sum += v[b] ^ v[c] ^ v[d];  // parity
  }
  v[e] = sum + rotateLeft(v[a], 5);
  v[b] = rotateLeft(v[b], 30);
}

template <size_t... kRounds>
VORUNDA_ALWAYS_INLINE void sha1Rounds(uint32_t (&v)[5], uint32_t (&w)[16], const uint8_t* block,
                                      std::index_sequence<kRounds...>) {
  (sha1Round<kRounds>(v, w, block), ...);
}

Sha1CompressFunction chooseCompress() {
  return sha1ShaExtensionsAvailable() ? sha1CompressShaExtensions : sha1CompressPortable;
}

}  // namespace

void sha1CompressPortable(uint32_t state[5], const uint8_t* blocks, size_t blockCount) {
  for (size_t n = 0; n < blockCount; ++n, blocks += 64) {
    uint32_t v[5] = {state[0], state[1], state[2], state[3], state[4]};
    uint32_t w[16];
    sha1Rounds(v, w, blocks, std::make_index_sequence<80>());
    // After 80 rounds (a multiple of 5) every word plays its first role again.
    for (unsigned i = 0; i < 5; ++i) state[i] += v[i];
  }
}

void Sha1Digest::initialise() {
  static const Sha1CompressFunction chosen = chooseCompress();
  initialise(chosen);
}

void Sha1Digest::initialise(Sha1CompressFunction compress) {
  compress_ = compress;
  state_[0] = 0x67452301;
  state_[1] = 0xefcdab89;
  state_[2] = 0x98badcfe;
  state_[3] = 0x10325476;
  state_[4] = 0xc3d2e1f0;
  blocks_.clear();
  prepared_ = 1;
}

void Sha1Digest::update(const uint8_t* bytes, size_t length) {
  blocks_.feed(bytes, length,
               [this](const uint8_t* whole, size_t count) { compress_(state_, whole, count); });
}

void Sha1Digest::final(uint8_t binary[20], char16_t text[41]) {
  blocks_.finish(
      [this](const uint8_t* whole, size_t count) { compress_(state_, whole, count); },
      [](uint8_t* field, uint32_t bitCount) {
        writeBigEndian32(field, 0);
        writeBigEndian32(field + 4, bitCount);
      });
  for (unsigned i = 0; i < 5; ++i) writeBigEndian32(binary + 4 * i, state_[i]);
  hexDigest(binary, 20, text);
}

}  // namespace vorunda
