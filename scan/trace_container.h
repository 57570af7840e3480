// The trace container: the resource that carries the trace records. A 136-byte header
// (magic "TVRN", header size, the MD5 of everything from the first section's data to the
// end, the line count, a table of six sections) followed by six zlib streams; the sixth
// inflates to the record lines in the ANSI code page, each ending CR LF, then one NUL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scan/trace_record.h"

namespace vorunda {

constexpr size_t kTraceHeaderSize = 136;
constexpr size_t kTraceSectionCount = 6;
constexpr size_t kTraceRecordSection = 5;
constexpr size_t kTraceDigestOffset = 8;
constexpr size_t kTraceLineCountOffset = 24;
constexpr size_t kTraceSectionTableOffset = 52;
// Sizes beyond these are refused rather than allocated: the shipped section inflates to a
// little over 4 MiB.
constexpr uint32_t kTraceSectionMaxInflated = 64u << 20;
// A record section with more record lines than this loads as no records, and the builder
// refuses to write one (the shipped section has 53,743). With both bounds, loading holds
// at most the ANSI text (64 MiB), its UTF-16 form (128 MiB) and the records (a string
// object each and the text again, with the allocator's overhead): under 320 MiB even for
// a 32-bit program, whatever the lengths of the lines.
constexpr size_t kTraceRecordMax = 1000000;

enum class TraceContainerCheck {
  Valid,
  TooSmall,        // 136 bytes or less: not a container
  WrongMagic,      // does not begin with "TVRN"
  DigestMismatch,  // the digested range is outside the bytes, or its MD5 differs
};

enum class TraceSectionRead {
  Inflated,
  SectionOutsideContainer,  // the entry's offset or compressed size points past the end
  TooLarge,                 // the declared inflated size exceeds the bound above
  InflateFailed,            // zlib reported a damaged stream or too small a buffer
  ShortInflate,             // the stream inflated to fewer bytes than declared
};

// Size above 136, magic, and the MD5 of the bytes from section 0's data offset to the end
// against the 16 bytes at offset 8.
TraceContainerCheck checkTraceContainer(const uint8_t* bytes, size_t size);

// Inflates the record section named by the sixth entry of the section table into `ansi`
// (the declared number of bytes, its final NUL included). Does not look at the digest:
// callers verify first. On any failure `ansi` is empty.
TraceSectionRead inflateTraceSection(const uint8_t* bytes, size_t size, std::string& ansi);

// Record lines of the converted text. A line is a run of characters other than CR and LF
// that a CR or an LF ends; empty runs (blank lines, the LF of CR LF) are no records, an
// unterminated last line is not stored, and a line longer than 259 units is dropped whole
// rather than cut into a different trace. Counting and splitting share this one rule;
// callers count first and split only a text within kTraceRecordMax.
size_t countTraceLines(std::u16string_view text);
std::vector<TraceRecord> splitTraceLines(std::u16string_view text);

}  // namespace vorunda
