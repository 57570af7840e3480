// Writing a trace container: used by the container tool and by tests, never by the scan.
#include <zlib.h>

#include "scan/md5_digest.h"
#include "scan/trace_container.h"

namespace vorunda {
namespace {

void putLe32(std::vector<uint8_t>& out, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[offset + i] = uint8_t(value >> (8 * i));
}

// The zlib stream of `data`; false when the compressor failed (no memory, or a size it
// cannot take), leaving `out` unusable.
bool zlibStream(std::string_view data, std::vector<uint8_t>& out) {
  uLongf capacity = compressBound(uLong(data.size()));
  out.assign(capacity, 0);
  // Level 9 and zlib's defaults otherwise: the output depends on the input alone.
  if (compress2(out.data(), &capacity, reinterpret_cast<const Bytef*>(data.data()),
                uLong(data.size()), 9) != Z_OK)
    return false;
  out.resize(capacity);
  return true;
}

}  // namespace

std::vector<uint8_t> buildTraceContainer(std::string_view recordLines, uint32_t lineCount) {
  if (recordLines.size() >= kTraceSectionMaxInflated) return {};
  std::string records(recordLines);
  records.push_back('\0');
  const std::string nul(1, '\0');
  const std::string sections[kTraceSectionCount] = {nul, "", "", "", nul, records};

  std::vector<uint8_t> out(kTraceHeaderSize, 0);
  out[0] = 'T';
  out[1] = 'V';
  out[2] = 'R';
  out[3] = 'N';
  putLe32(out, 4, kTraceHeaderSize);
  putLe32(out, kTraceLineCountOffset, lineCount);
  for (size_t i = 0; i < kTraceSectionCount; ++i) {
    std::vector<uint8_t> stream;
    if (!zlibStream(sections[i], stream)) return {};
    size_t entry = kTraceSectionTableOffset + i * 12;
    putLe32(out, entry, uint32_t(out.size()));
    putLe32(out, entry + 4, uint32_t(stream.size()));
    putLe32(out, entry + 8, uint32_t(sections[i].size()));
    out.insert(out.end(), stream.begin(), stream.end());
  }
  Md5Digest md5;
  uint8_t digest[16];
  char16_t text[33];
  md5OneShot(md5, out.size() - kTraceHeaderSize, out.data() + kTraceHeaderSize, digest, text);
  for (size_t i = 0; i < 16; ++i) out[kTraceDigestOffset + i] = digest[i];
  return out;
}

}  // namespace vorunda
