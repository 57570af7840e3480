// File signatures: four digests of every module file, written as numbered sections of the
// signature text that ends the lookup request, and the list of files that could not be
// read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_reader.h"
#include "scan/md5_digest.h"
#include "scan/sha1_digest.h"

namespace vorunda {

// The four digests of one file, as lower-case hexadecimal text.
struct FileSignature {
  std::u16string sig1;  // MD5 of the region, empty when the file has none
  std::u16string sig2;  // MD5 of the whole file
  std::u16string sig3;  // MD5 of the first sig3Length(region length) bytes of the region
  std::u16string sig8;  // SHA-1 of the whole file
};

// Why a buffer has or has no region; only Found yields one.
enum class RegionStatus {
  Found,
  NotPe,        // no MZ/ZM signature, or no PE signature where the header points
  Truncated,    // a header or the section table reaches past the end of the buffer
  Malformed,    // header values that no usable image has (e_lfanew 0, optional header too short)
  NoEntryPoint, // entry-point address 0
  NoRawData,    // no section table entry with raw data inside the buffer
};

// Finds the raw data of the first section of a PE image that has any: the first entry of
// the section table whose raw-data pointer and size are not 0 and whose pointer lies
// inside the buffer; the region is cut at the end of the buffer. Every header value is
// tested against `size` before it is used, so nothing outside the buffer is read.
RegionStatus findFirstSectionRegion(const uint8_t* data, size_t size, size_t& start, size_t& length);

// The same for a file that is not held in memory: `readAt(offset, count, out)` fills `out`
// with the `count` bytes at `offset` (always inside `size`) and returns false when it
// cannot, which ends the search as Truncated. Only the headers and the section table are
// read, each value tested against `size` before it is used, as above.
using ReadAt = std::function<bool(uint64_t offset, size_t count, uint8_t* out)>;
RegionStatus findFirstSectionRegion(uint64_t size, const ReadAt& readAt, uint64_t& start, uint64_t& length);

// The same, as yes or no.
inline bool firstSectionRegion(const uint8_t* data, size_t size, size_t& start, size_t& length) {
  return findFirstSectionRegion(data, size, start, length) == RegionStatus::Found;
}

// Bytes of the region that sig3 covers: the length times 0.61 in double precision,
// rounded to the nearest integer with halves rounded up.
size_t sig3Length(size_t regionLength);

// The four signatures of a file held in memory, computed with the given digest contexts.
// sig1 and sig3 come from one pass over the region.
FileSignature computeFileSignature(const uint8_t* data, size_t size, Md5Digest& md5, Sha1Digest& sha1);

// The lower-case hexadecimal text of a finished digest (32 and 40 units); the digest is
// finalised by the call.
std::u16string md5Text(Md5Digest& md5);
std::u16string sha1Text(Sha1Digest& sha1);

// Appends one section of the signature text:
// CR LF "[" N "]" CR LF "sig1=" .. CR LF "sig2=" .. CR LF "sig3=" .. CR LF "sig8=" ..
// CR LF "path=" path CR LF.
void appendSignatureSection(std::u16string& text, uint32_t number, const FileSignature& signature,
                            std::u16string_view path);

// Called with each path before its file is read (the progress feed).
using FileReport = std::function<void(std::u16string_view path)>;

class SignatureList {
 public:
  // Clears the signature text, the section paths and the unscannable text (a second build
  // starts from nothing), then for each path in order: reports it, reads the file
  // whole and appends its section, numbered from 1 without gaps. A file that cannot be
  // read whole (cannot be opened, 4 GiB or more, a short read) gets no section and its
  // path, followed by CR LF, goes to the unscannable text instead. Returns the number of
  // sections.
  uint32_t build(const std::vector<std::u16string>& paths, FileReader& files, const FileReport& report);

  const std::u16string& signatureText() const { return signatureText_; }
  const std::u16string& unscannableText() const { return unscannableText_; }
  uint32_t sectionCount() const { return uint32_t(sectionPaths_.size()); }
  // The path of section `number` (1 to sectionCount), or nullptr when there is none.
  const std::u16string* sectionPath(uint32_t number) const {
    if (number == 0 || number > sectionPaths_.size()) return nullptr;
    return &sectionPaths_[number - 1];
  }

 private:
  std::u16string signatureText_;
  std::u16string unscannableText_;
  std::vector<std::u16string> sectionPaths_;
  Md5Digest md5_;
  Sha1Digest sha1_;
};

}  // namespace vorunda
