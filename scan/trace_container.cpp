// Reading the trace container: verification, the record section, and the record lines.
#include "scan/trace_container.h"

#include <zlib.h>

#include <cstring>

#include "scan/md5_digest.h"

namespace vorunda {
namespace {

// Builds the value from the four bytes in little-endian order whatever the host's byte order. The
// caller must make sure that offset + 3 lies inside the buffer.
uint32_t readLe32(const uint8_t* bytes, size_t offset) {
  return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 |
         uint32_t(bytes[offset + 2]) << 16 | uint32_t(bytes[offset + 3]) << 24;
}

// One 12-byte row of the section table, read as three little-endian words: where the section's
// stream starts, counted from the start of the container, then its compressed length, then the
// length it inflates to.
struct SectionEntry {
  uint32_t offset;
  uint32_t compressed;
  uint32_t inflated;
};

// The header is complete whenever size > 136, which every caller has checked.
SectionEntry sectionEntry(const uint8_t* bytes, size_t index) {
  // Row i starts at 52 + 12 * i. For example, the record section (index 5) occupies bytes 112 to
  // 123, inside the 136-byte header.
  size_t at = kTraceSectionTableOffset + index * 12;
  return {readLe32(bytes, at), readLe32(bytes, at + 4), readLe32(bytes, at + 8)};
}

bool isLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }

// Walks the lines that become records, calling onLine with each one's text.
template <typename OnLine>
void forEachTraceLine(std::u16string_view text, OnLine onLine) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!isLineEnd(text[i])) continue;
    // Each CR and each LF closes a run. For "ab\r\n", the CR closes a run of length 2, which
    // becomes a record, and the LF closes a run of length 0, which is skipped. Text after the last
    // CR or LF never reaches onLine.
    size_t length = i - start;
    if (length > 0 && length <= kTraceTextMaxLength) onLine(text.substr(start, length));
    start = i + 1;
  }
}

}  // namespace

TraceContainerCheck checkTraceContainer(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr || size <= kTraceHeaderSize) return TraceContainerCheck::TooSmall;
  if (std::memcmp(bytes, "TVRN", 4) != 0) return TraceContainerCheck::WrongMagic;
  // The digested range starts at section 0's recorded offset, not at the header size. A start
  // equal to size digests an empty range.
  uint32_t start = sectionEntry(bytes, 0).offset;
  if (start > size) return TraceContainerCheck::DigestMismatch;
  Md5Digest md5;
  uint8_t digest[16];
  char16_t text[33];
  md5OneShot(md5, size - start, bytes + start, digest, text);
  if (std::memcmp(digest, bytes + kTraceDigestOffset, 16) != 0)
    return TraceContainerCheck::DigestMismatch;
  return TraceContainerCheck::Valid;
}

TraceSectionRead inflateTraceSection(const uint8_t* bytes, size_t size, std::string& ansi) {
  ansi.clear();
  if (bytes == nullptr || size <= kTraceHeaderSize) return TraceSectionRead::SectionOutsideContainer;
  SectionEntry entry = sectionEntry(bytes, kTraceRecordSection);
  // The offset is checked first, so that size - offset cannot wrap around when the compressed
  // length is compared with it.
  if (entry.offset > size || entry.compressed > size - entry.offset)
    return TraceSectionRead::SectionOutsideContainer;
  // The declared size is checked before anything is allocated.
  if (entry.inflated > kTraceSectionMaxInflated) return TraceSectionRead::TooLarge;

  std::string buffer(entry.inflated, '\0');
  // uncompress reads this as the buffer's capacity and overwrites it with the number of bytes it
  // wrote.
  uLongf produced = entry.inflated;
  // uncompress wants a non-null destination even for an empty section.
  Bytef scratch = 0;
  Bytef* destination = entry.inflated ? reinterpret_cast<Bytef*>(&buffer[0]) : &scratch;
  int result = uncompress(destination, &produced, bytes + entry.offset, entry.compressed);
  if (result != Z_OK) return TraceSectionRead::InflateFailed;
  if (produced != entry.inflated) return TraceSectionRead::ShortInflate;
  // The buffer is handed over only on success, so every early return leaves ansi as cleared above.
  ansi.swap(buffer);
  return TraceSectionRead::Inflated;
}

size_t countTraceLines(std::u16string_view text) {
  size_t count = 0;
  forEachTraceLine(text, [&](std::u16string_view) { ++count; });
  return count;
}

std::vector<TraceRecord> splitTraceLines(std::u16string_view text) {
  std::vector<TraceRecord> records;
  // The counting pass sizes the vector exactly, so the filling pass never reallocates.
  records.reserve(countTraceLines(text));
  forEachTraceLine(text, [&](std::u16string_view line) { records.emplace_back(line); });
  return records;
}

}  // namespace vorunda
