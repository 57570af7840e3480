// MD5 (RFC 1321) with a 32-bit byte counter. The 64 steps are unrolled at compile time;
// the rotation amounts and additive constants come from the context's own tables.
#include "scan/md5_digest.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "scan/digest_words.h"
#include "scan/hex_digest.h"

namespace vorunda {
namespace {

using namespace digest_words;

// One step. The four chaining words stay in place and their roles rotate: in step i the
// word playing A is v[(4 - i % 4) % 4], followed by B, C and D.
template <unsigned kStep>
VORUNDA_ALWAYS_INLINE void md5Step(uint32_t (&v)[4], const uint8_t* block,
                                   const uint32_t* constants, const uint32_t* rotations) {
  constexpr unsigned a = (4 - kStep % 4) % 4;
  constexpr unsigned b = (a + 1) % 4;
  constexpr unsigned c = (a + 2) % 4;
  constexpr unsigned d = (a + 3) % 4;
  constexpr unsigned round = kStep / 16;
  constexpr unsigned word = round == 0   ? kStep % 16
                            : round == 1 ? (5 * kStep + 1) % 16
                            : round == 2 ? (3 * kStep + 5) % 16
                                         : (7 * kStep) % 16;
  // What does not depend on B (the previous step's result) is added first, so that it
  // runs in parallel with that step.
  uint32_t sum = v[a] + constants[kStep] + readLittleEndian32(block + 4 * word);
  if constexpr (round == 0) {
    sum += v[d] ^ (v[b] & (v[c] ^ v[d]));  // F: B chooses between C and D
  } else if constexpr (round == 1) {
    // G = (B and D) or (C and not D); the two terms share no bits, so or is add.
    sum += v[c] & ~v[d];
    sum += v[b] & v[d];
  } else if constexpr (round == 2) {
    sum += v[b] ^ (v[c] ^ v[d]);  // H
  } else {
    sum += v[c] ^ (v[b] | ~v[d]);  // I
  }
  v[a] = v[b] + rotateLeft(sum, rotations[kStep]);
}

template <size_t... kSteps>
VORUNDA_ALWAYS_INLINE void md5Steps(uint32_t (&v)[4], const uint8_t* block,
                                    const uint32_t* constants, const uint32_t* rotations,
                                    std::index_sequence<kSteps...>) {
  (md5Step<kSteps>(v, block, constants, rotations), ...);
}

}  // namespace

void Md5Digest::initialise() {
  if (!prepared_) {
    static const uint8_t kRotations[4][4] = {
        {7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
    for (unsigned i = 0; i < 64; ++i) {
      rotation_[i] = kRotations[i / 16][i % 4];
      // The integer part of |sin(i + 1)| × 2^32; the product is below 2^32.
      constant_[i] = uint32_t(std::fabs(std::sin(double(i + 1))) * 4294967296.0);
    }
    prepared_ = 1;
  }
  state_[0] = 0x67452301;
  state_[1] = 0xefcdab89;
  state_[2] = 0x98badcfe;
  state_[3] = 0x10325476;
  blocks_.clear();
}

void Md5Digest::compress(const uint8_t* blocks, size_t blockCount) {
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (size_t n = 0; n < blockCount; ++n, blocks += 64) {
    uint32_t v[4] = {a, b, c, d};
    md5Steps(v, blocks, constant_, rotation_, std::make_index_sequence<64>());
    // After 64 steps (a multiple of 4) every word plays its first role again.
    a += v[0];
    b += v[1];
    c += v[2];
    d += v[3];
  }
  state_[0] = a;
  state_[1] = b;
  state_[2] = c;
  state_[3] = d;
}

void Md5Digest::update(const uint8_t* bytes, size_t length) {
  blocks_.feed(bytes, length,
               [this](const uint8_t* whole, size_t count) { compress(whole, count); });
}

void Md5Digest::final(uint8_t binary[16], char16_t text[33]) {
  blocks_.finish([this](const uint8_t* whole, size_t count) { compress(whole, count); },
                 [](uint8_t* field, uint32_t bitCount) {
                   writeLittleEndian32(field, bitCount);
                   writeLittleEndian32(field + 4, 0);
                 });
  for (unsigned i = 0; i < 4; ++i) writeLittleEndian32(binary + 4 * i, state_[i]);
  hexDigest(binary, 16, text);
}

void md5OneShot(Md5Digest& context, size_t length, const uint8_t* data, uint8_t binary[16],
                char16_t text[33]) {
  context.initialise();
  if (length != 0) context.update(data, length);
  context.final(binary, text);
}

}  // namespace vorunda
