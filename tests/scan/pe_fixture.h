// Small PE images made in the test, with the header fields the region search reads.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vorunda {

struct PeFixture {
  uint8_t first = 'M', second = 'Z';
  uint32_t newHeaderOffset = 0x80;
  uint16_t optionalHeaderSize = 0xE0;  // PE32; 0xF0 for PE32+
  uint16_t magic = 0x10B;              // PE32; 0x20B for PE32+
  uint32_t entryPoint = 0x1000;
  // (raw-data size, raw-data pointer) of each section table entry.
  std::vector<std::pair<uint32_t, uint32_t>> sections = {{0x100, 0x200}};
  std::optional<uint16_t> sectionCountField;  // none: the number of entries above
  size_t fileSize = 0x300;

  // The image: headers as described, every other byte a position-dependent pattern so
  // that digests of different ranges differ.
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> b(fileSize);
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 7 + 3);
    auto put = [&](uint64_t offset, uint64_t value, int width) {
      for (int i = 0; i < width; ++i)
        if (offset + i < b.size()) b[offset + i] = uint8_t(value >> (8 * i));
    };
    put(0, first, 1);
    put(1, second, 1);
    put(60, newHeaderOffset, 4);
    const uint64_t e = newHeaderOffset;
    put(e, 0x00004550, 4);
    put(e + 6, sectionCountField ? *sectionCountField : sections.size(), 2);
    put(e + 20, optionalHeaderSize, 2);
    put(e + 24, magic, 2);
    put(e + 40, entryPoint, 4);
    uint64_t entry = e + 24 + optionalHeaderSize;
    for (const auto& [size, pointer] : sections) {
      put(entry + 16, size, 4);
      put(entry + 20, pointer, 4);
      entry += 40;
    }
    return b;
  }
};

}  // namespace vorunda
