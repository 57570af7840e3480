// SHA-1 compression with the x86 SHA extensions (SHA1RNDS4, SHA1NEXTE, SHA1MSG1/2), and
// the run-time check that the processor has them. Compiled for every x86 build whatever
// its baseline; only this file's functions carry the instruction-set target, and nothing
// here runs unless the check has passed.
#include "scan/sha1_digest.h"

#include <cstdlib>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define VORUNDA_SHA_EXTENSIONS 1
#endif

namespace vorunda {

#if VORUNDA_SHA_EXTENSIONS

namespace {

#define VORUNDA_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))
#define VORUNDA_SHA_INLINE inline __attribute__((always_inline, target("sha,sse4.1,ssse3")))

// The chaining words A..D sit in one register with A in the highest lane; E travels in
// the highest lane of the register added to the next four rounds' message words. The
// message is kept as 20 groups of four words, each group with its first word in the
// highest lane, of which only the last four are live.
struct ShaState {
  __m128i abcd;
  __m128i messagePlusE;  // message group of the next four rounds, E added to the first
  __m128i group[4];      // message groups g - 3 .. g in slots g % 4
};

// Four rounds (group kGroup, rounds 4 × kGroup to 4 × kGroup + 3), and the preparation of
// the next group's message words and E.
template <int kGroup>
VORUNDA_SHA_INLINE void shaGroup(ShaState& s, __m128i savedE) {
  const __m128i before = s.abcd;
  s.abcd = _mm_sha1rnds4_epu32(s.abcd, s.messagePlusE, kGroup / 5);
  if constexpr (kGroup + 1 < 20) {
    constexpr int next = kGroup + 1;
    if constexpr (next >= 4) {
      // W[t] for the next group from the groups 4, 3, 2 and 1 before it: MSG1 xors in
      // W[t-14] into W[t-16], the plain xor adds W[t-8], MSG2 adds W[t-3] and rotates.
      __m128i w = _mm_sha1msg1_epu32(s.group[next % 4], s.group[(next + 1) % 4]);
      w = _mm_xor_si128(w, s.group[(next + 2) % 4]);
      s.group[next % 4] = _mm_sha1msg2_epu32(w, s.group[(next + 3) % 4]);
    }
    // After four rounds E is the A of four rounds before, rotated left by 30.
    s.messagePlusE = _mm_sha1nexte_epu32(before, s.group[next % 4]);
  } else {
    s.messagePlusE = _mm_sha1nexte_epu32(before, savedE);
  }
}

template <int... kGroups>
VORUNDA_SHA_INLINE void shaGroups(ShaState& s, __m128i savedE,
                                  std::integer_sequence<int, kGroups...>) {
  (shaGroup<kGroups>(s, savedE), ...);
}

VORUNDA_SHA_TARGET void compressWithShaExtensions(uint32_t state[5], const uint8_t* blocks,
                                                  size_t blockCount) {
  // Reverses all 16 bytes: the words become big-endian and the first word moves to the
  // highest lane.
  const __m128i byteReverse =
      _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  __m128i abcd = _mm_shuffle_epi32(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1b);
  __m128i e = _mm_set_epi32(int(state[4]), 0, 0, 0);
  for (size_t n = 0; n < blockCount; ++n, blocks += 64) {
    ShaState s;
    for (int i = 0; i < 4; ++i) {
      s.group[i] = _mm_shuffle_epi8(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)), byteReverse);
    }
    s.abcd = abcd;
    s.messagePlusE = _mm_add_epi32(e, s.group[0]);
    shaGroups(s, e, std::make_integer_sequence<int, 20>());
    abcd = _mm_add_epi32(s.abcd, abcd);
    e = s.messagePlusE;  // E in the highest lane, the other lanes are don't-care
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1b));
  state[4] = uint32_t(_mm_extract_epi32(e, 3));
}

bool detectShaExtensions() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  const bool ssse3 = (ecx & (1u << 9)) != 0;
  const bool sse41 = (ecx & (1u << 19)) != 0;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  const bool sha = (ebx & (1u << 29)) != 0;
  return ssse3 && sse41 && sha;
}

}  // namespace

bool sha1ShaExtensionsAvailable() {
  static const bool available = detectShaExtensions();
  return available;
}

void sha1CompressShaExtensions(uint32_t state[5], const uint8_t* blocks, size_t blockCount) {
  compressWithShaExtensions(state, blocks, blockCount);
}

#else

bool sha1ShaExtensionsAvailable() { return false; }

void sha1CompressShaExtensions(uint32_t*, const uint8_t*, size_t) { std::abort(); }

#endif

}  // namespace vorunda
