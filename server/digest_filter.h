// A memory filter over every digest a store knows: a lookup asks the database only for
// the digests the filter lets through (with 1 % matches that spares 99 % of the probes).
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vorunda::server {

// The filter key of a digest: its kind in the top four bits (so a key is never 0) and a
// mix of its first 16 hexadecimal digits. Equal digests give equal keys; the database
// settles the rare different digests that share one.
uint64_t digestFilterKey(int kind, std::string_view hex);

// Open addressing over 64-bit keys, built once and then only read.
struct DigestFilter {
  int64_t generation = -1;  // the store's signature generation it was built from
  std::vector<uint64_t> slots;
  unsigned shift = 60;
  mutable std::atomic<int64_t> checkedAtMs{0};  // when the generation was last compared

  void build(const std::vector<uint64_t>& keys);
  bool contains(uint64_t key) const;
};

}  // namespace vorunda::server
