// The digest filter of the signature stores.
#include "server/digest_filter.h"

#include <cstring>

namespace vorunda::server {

uint64_t digestFilterKey(int kind, std::string_view hex) {
  uint64_t a = 0, b = 0;
  if (hex.size() >= 16) {
    std::memcpy(&a, hex.data(), 8);
    std::memcpy(&b, hex.data() + 8, 8);
  }
  const uint64_t mix = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full);
  return (static_cast<uint64_t>(kind) << 60) | (mix >> 4);
}

void DigestFilter::build(const std::vector<uint64_t>& keys) {
  unsigned bits = 4;
  while ((size_t{1} << bits) < 2 * keys.size()) ++bits;
  shift = 64 - bits;
  slots.assign(size_t{1} << bits, 0);
  for (uint64_t key : keys) {
    size_t i = (key * 0x9E3779B97F4A7C15ull) >> shift;
    while (slots[i] != 0 && slots[i] != key) i = (i + 1) & (slots.size() - 1);
    slots[i] = key;
  }
}

bool DigestFilter::contains(uint64_t key) const {
  size_t i = (key * 0x9E3779B97F4A7C15ull) >> shift;
  for (;;) {
    if (slots[i] == key) return true;
    // A 0 slot marks empty and ends the search.
    if (slots[i] == 0) return false;
    i = (i + 1) & (slots.size() - 1);
  }
}

}  // namespace vorunda::server
