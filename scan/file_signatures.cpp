// The four digests of each module file and the signature text built from them.
#include "scan/file_signatures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "utils/text.h"

namespace vorunda {
namespace {

// Little-endian reads at an offset the caller has already tested against the size.
uint16_t u16At(const uint8_t* p, size_t offset) { return uint16_t(p[offset] | (p[offset + 1] << 8)); }
uint32_t u32At(const uint8_t* p, size_t offset) {
  return uint32_t(p[offset]) | (uint32_t(p[offset + 1]) << 8) | (uint32_t(p[offset + 2]) << 16) |
         (uint32_t(p[offset + 3]) << 24);
}

// True when `count` bytes lie at `offset` and more bytes follow them: the headers are
// taken only from a buffer that goes on past them.
bool endsBefore(uint64_t size, uint64_t offset, uint64_t count) {
  return offset <= size && count < size - offset;
}

constexpr size_t kDosHeaderSize = 64;
constexpr size_t kNewHeaderOffsetField = 60;
constexpr size_t kFileHeaderSize = 24;       // "PE\0\0" and the file header
constexpr size_t kHeadersTestedSize = 92;    // through the optional header's first fields
constexpr size_t kSectionCountField = 6;
constexpr size_t kOptionalHeaderSizeField = 20;
constexpr size_t kEntryPointField = 40;
constexpr size_t kMinOptionalHeaderSize = 21;
constexpr size_t kSectionEntrySize = 40;
constexpr size_t kRawSizeField = 16;
constexpr size_t kRawPointerField = 20;

// The whole file goes through MD5 and SHA-1 slice by slice, so that SHA-1 reads each
// slice while it is still in the first-level cache after MD5 read it. In the signature
// benchmark slices from 1 KiB to 32 KiB measured alike; single 64-byte blocks in turn were
// slower (a call per block).
constexpr size_t kSlice = 16 * 1024;

}  // namespace

std::u16string md5Text(Md5Digest& md5) {
  uint8_t binary[16];
  char16_t text[33];
  md5.final(binary, text);
  return std::u16string(text, 32);
}

std::u16string sha1Text(Sha1Digest& sha1) {
  uint8_t binary[20];
  char16_t text[41];
  sha1.final(binary, text);
  return std::u16string(text, 40);
}

namespace {

// The region search over any source of bytes: `read(offset, count, out)` is called only
// for ranges already tested against `size`.
template <class Read>
RegionStatus searchRegion(uint64_t size, Read&& read, uint64_t& start, uint64_t& length) {
  start = 0;
  length = 0;
  uint8_t dos[kDosHeaderSize];
  if (size < 2 || !read(0, 2, dos)) return size < 2 ? RegionStatus::NotPe : RegionStatus::Truncated;
  const bool dosSignature = (dos[0] == 'M' && dos[1] == 'Z') || (dos[0] == 'Z' && dos[1] == 'M');
  if (!dosSignature) return RegionStatus::NotPe;
  if (size <= kDosHeaderSize) return RegionStatus::Truncated;
  if (!read(0, kDosHeaderSize, dos)) return RegionStatus::Truncated;

  const uint64_t e = u32At(dos, kNewHeaderOffsetField);
  if (e == 0) return RegionStatus::Malformed;
  if (!endsBefore(size, e, 4)) return RegionStatus::Truncated;
  uint8_t headers[kHeadersTestedSize];
  if (!read(e, 4, headers)) return RegionStatus::Truncated;
  if (headers[0] != 'P' || headers[1] != 'E' || headers[2] != 0 || headers[3] != 0) return RegionStatus::NotPe;
  if (!endsBefore(size, e, kHeadersTestedSize)) return RegionStatus::Truncated;
  if (!read(e, kHeadersTestedSize, headers)) return RegionStatus::Truncated;

  const uint64_t optionalSize = u16At(headers, kOptionalHeaderSizeField);
  if (optionalSize < kMinOptionalHeaderSize) return RegionStatus::Malformed;
  const uint64_t sections = u16At(headers, kSectionCountField);
  const uint64_t table = e + kFileHeaderSize + optionalSize;
  if (!endsBefore(size, table, kSectionEntrySize * sections)) return RegionStatus::Truncated;
  if (u32At(headers, kEntryPointField) == 0) return RegionStatus::NoEntryPoint;

  uint8_t entry[kSectionEntrySize];
  for (uint64_t i = 0; i < sections; ++i) {
    if (!read(table + kSectionEntrySize * i, kSectionEntrySize, entry)) return RegionStatus::Truncated;
    const uint32_t rawSize = u32At(entry, kRawSizeField);
    const uint32_t rawPointer = u32At(entry, kRawPointerField);
    if (rawPointer == 0 || rawSize == 0 || rawPointer >= size) continue;
    start = rawPointer;
    length = std::min<uint64_t>(rawSize, size - rawPointer);
    return RegionStatus::Found;
  }
  return RegionStatus::NoRawData;
}

}  // namespace

RegionStatus findFirstSectionRegion(const uint8_t* data, size_t size, size_t& start, size_t& length) {
  uint64_t at = 0, count = 0;
  const RegionStatus status = searchRegion(
      size,
      [data](uint64_t offset, size_t n, uint8_t* out) {
        std::memcpy(out, data + offset, n);
        return true;
      },
      at, count);
  start = size_t(at);
  length = size_t(count);
  return status;
}

RegionStatus findFirstSectionRegion(uint64_t size, const ReadAt& readAt, uint64_t& start, uint64_t& length) {
  return searchRegion(size, readAt, start, length);
}

size_t sig3Length(size_t regionLength) {
  const double product = double(regionLength) * 0.61;
  const double whole = std::floor(product);
  // product - whole is exact, so a fraction of exactly one half is seen as such.
  return size_t(product - whole >= 0.5 ? whole + 1 : whole);
}

FileSignature computeFileSignature(const uint8_t* data, size_t size, Md5Digest& md5, Sha1Digest& sha1) {
  FileSignature signature;
  md5.initialise();
  sha1.initialise();
  for (size_t done = 0; done < size;) {
    const size_t slice = std::min(kSlice, size - done);
    md5.update(data + done, slice);
    sha1.update(data + done, slice);
    done += slice;
  }
  signature.sig2 = md5Text(md5);
  signature.sig8 = sha1Text(sha1);

  size_t start = 0, length = 0;
  if (!firstSectionRegion(data, size, start, length)) return signature;
  // sig3 covers the first part of sig1's input: hash that part once, finish a copy of
  // the context for sig3, then go on to the end of the region for sig1.
  const uint8_t* region = data + start;
  const size_t head = sig3Length(length);
  md5.initialise();
  if (head > 0) md5.update(region, head);
  Md5Digest atHead = md5;
  signature.sig3 = md5Text(atHead);
  if (length > head) md5.update(region + head, length - head);
  signature.sig1 = md5Text(md5);
  return signature;
}

void appendSignatureSection(std::u16string& text, uint32_t number, const FileSignature& signature,
                            std::u16string_view path) {
  text += u"\r\n[";
  text += decimalText(number);
  text += u"]\r\nsig1=";
  text += signature.sig1;
  text += u"\r\nsig2=";
  text += signature.sig2;
  text += u"\r\nsig3=";
  text += signature.sig3;
  text += u"\r\nsig8=";
  text += signature.sig8;
  text += u"\r\npath=";
  text += path;
  text += u"\r\n";
}

uint32_t SignatureList::build(const std::vector<std::u16string>& paths, FileReader& files,
                              const FileReport& report) {
  signatureText_.clear();
  sectionPaths_.clear();
  unscannableText_.clear();
  FileBytes bytes;  // one buffer for the whole pass
  for (const std::u16string& path : paths) {
    if (report) report(path);
    if (files.readWholeFile(path, bytes) != FileReadStatus::Ok) {
      unscannableText_ += path;
      unscannableText_ += u"\r\n";
      continue;
    }
    FileSignature signature = computeFileSignature(bytes.data.get(), bytes.size, md5_, sha1_);
    sectionPaths_.push_back(path);
    appendSignatureSection(signatureText_, uint32_t(sectionPaths_.size()), signature, path);
  }
  return sectionCount();
}

}  // namespace vorunda
