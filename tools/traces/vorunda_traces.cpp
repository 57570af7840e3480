// vorunda-traces: turns a list of trace records into the container the program embeds,
// and checks a container the way the program will read it.
//
//   vorunda-traces build RECORDS.txt CONTAINER
//   vorunda-traces verify CONTAINER
//
// Records are lines in the Windows ANSI code page (Windows-1252), "kind|name|...", ended
// by LF or CR LF. Exit status: 0 done, 1 bad input or failed check, 2 wrong usage.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "utils/text.h"
#include "scan/trace_container.h"
#include "tools/traces/trace_container_writer.h"
#include "scan/trace_record.h"

namespace vorunda {
namespace {

constexpr const char* kProgram = "vorunda-traces";

int usage() {
  std::cerr << "usage: " << kProgram << " build RECORDS.txt CONTAINER\n"
            << "       " << kProgram << " verify CONTAINER\n";
  return 2;
}

int fail(const std::string& where, const std::string& what) {
  std::cerr << kProgram << ": " << where << ": " << what << "\n";
  return 1;
}

// Neither a record list nor a container the program loads can be larger: the record
// section inflates to at most 64 MiB, and its compressed form is not larger than that.
constexpr uint64_t kInputLimit = kTraceSectionMaxInflated;

// Reads a whole regular file of at most kInputLimit bytes. Folders, FIFOs and devices are
// refused before anything is read (the open does not wait for a FIFO's writer), and the
// size is checked before the read.
bool readFile(const std::string& path, std::string& bytes, std::string& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  struct stat info = {};
  bool ok = false;
  if (::fstat(fd, &info) != 0) {
    error = std::string("cannot read: ") + std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? "is a folder, not a file"
                                  : "is not a regular file (a FIFO, socket or device)";
  } else if (uint64_t(info.st_size) > kInputLimit) {
    error = "is " + std::to_string(uint64_t(info.st_size)) + " bytes; at most " +
            std::to_string(kInputLimit) + " are read";
  } else {
    bytes.resize(size_t(info.st_size));
    size_t done = 0;
    ok = true;
    while (done < bytes.size()) {
      ssize_t got = ::read(fd, &bytes[done], bytes.size() - done);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got <= 0) {
        error = got < 0 ? std::string("read error: ") + std::strerror(errno)
                        : std::string("the file shrank while it was read");
        ok = false;
        break;
      }
      done += size_t(got);
    }
  }
  ::close(fd);
  return ok;
}

// Checks one record line; returns an empty text when it is fine.
std::string lineProblem(const std::string& line) {
  if (line.empty()) return "blank line; every line must be a record";
  if (line.size() > kTraceTextMaxLength)
    return "line is " + std::to_string(line.size()) + " characters long; a record holds at most " +
           std::to_string(kTraceTextMaxLength);
  if (line.find('\0') != std::string::npos) return "NUL byte inside the line";
  if (line.find('\r') != std::string::npos) return "CR inside the line (lines end with LF or CR LF)";
  size_t first = line.find('|');
  if (first == std::string::npos || line.find('|', first + 1) == std::string::npos)
    return "a record needs at least three fields: kind|name|...";
  bool digits = first > 0;
  for (size_t i = 0; i < first; ++i)
    if (line[i] < '0' || line[i] > '9') digits = false;
  if (!digits) return "the kind field must be a decimal number";
  return {};
}

int build(const std::string& recordsPath, const std::string& containerPath) {
  std::string input, error;
  if (!readFile(recordsPath, input, error)) return fail(recordsPath, error);
  if (input.compare(0, 3, "\xEF\xBB\xBF") == 0)
    return fail(recordsPath + ":1",
                "starts with a UTF-8 byte-order mark; records are text in the Windows ANSI code page");

  std::string joined;
  joined.reserve(input.size() + input.size() / 32);
  uint32_t count = 0;
  size_t lineNumber = 0;
  size_t start = 0;
  while (start < input.size()) {
    ++lineNumber;
    size_t end = input.find('\n', start);
    size_t next = end == std::string::npos ? input.size() : end + 1;
    if (end == std::string::npos) end = input.size();
    std::string line = input.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string problem = lineProblem(line);
    if (!problem.empty())
      return fail(recordsPath + ":" + std::to_string(lineNumber), problem);
    joined += line;
    joined += "\r\n";
    ++count;
    start = next;
  }
  if (count == 0) return fail(recordsPath, "no records");
  // Each line is one record as the program counts them; it loads no more than its bound.
  if (count > kTraceRecordMax)
    return fail(recordsPath, std::to_string(count) + " records; the program loads at most " +
                                 std::to_string(kTraceRecordMax));

  // The program refuses a record section that inflates past its bound, and would run with
  // no traces at all: such a container is not written.
  if (joined.size() >= kTraceSectionMaxInflated)
    return fail(recordsPath, "the records take " + std::to_string(joined.size() + 1) +
                                 " bytes with their CR LF line ends and final NUL; the program "
                                 "loads at most " + std::to_string(kTraceSectionMaxInflated) +
                                 " (64 MiB)");
  std::vector<uint8_t> container = buildTraceContainer(joined, count);
  if (container.empty()) return fail(containerPath, "the compressor failed; nothing written");
  // Only a regular file (or a new one) is written: opening a FIFO for writing would wait
  // for a reader.
  struct stat target = {};
  if (::stat(containerPath.c_str(), &target) == 0 && !S_ISREG(target.st_mode))
    return fail(containerPath, "is not a regular file; nothing written");
  std::ofstream out(containerPath, std::ios::binary | std::ios::trunc);
  if (!out) return fail(containerPath, std::string("cannot write: ") + std::strerror(errno));
  out.write(reinterpret_cast<const char*>(container.data()), std::streamsize(container.size()));
  out.close();
  if (!out) return fail(containerPath, "write error");
  std::cout << "wrote " << containerPath << ": " << count << (count == 1 ? " record, " : " records, ") << container.size()
            << " bytes\n";
  return 0;
}

const char* checkText(TraceContainerCheck check) {
  switch (check) {
    case TraceContainerCheck::Valid: return "valid";
    case TraceContainerCheck::TooSmall: return "not a trace container: 136 bytes or less";
    case TraceContainerCheck::WrongMagic: return "not a trace container: it does not begin with TVRN";
    case TraceContainerCheck::DigestMismatch: return "damaged: the MD5 digest does not match the data";
  }
  return "?";
}

const char* sectionText(TraceSectionRead read) {
  switch (read) {
    case TraceSectionRead::Inflated: return "inflated";
    case TraceSectionRead::SectionOutsideContainer: return "the record section lies outside the container";
    case TraceSectionRead::TooLarge: return "the record section declares more than 64 MiB";
    case TraceSectionRead::InflateFailed: return "the record section does not inflate";
    case TraceSectionRead::ShortInflate: return "the record section inflates to fewer bytes than declared";
  }
  return "?";
}

// Text from a file for the terminal: control characters (C0, DEL, C1) and the characters
// that move or reorder what follows (line and paragraph separators, bidirectional
// controls, the byte-order mark) as \xHH or \uHHHH, the rest in UTF-8.
std::string shownText(std::u16string_view text) {
  std::u16string shown;
  for (char16_t unit : text) {
    const bool control = unit < 0x20 || (unit >= 0x7F && unit <= 0x9F);
    const bool moving = unit == 0x2028 || unit == 0x2029 || (unit >= 0x202A && unit <= 0x202E) ||
                        (unit >= 0x2066 && unit <= 0x2069) || unit == 0x200E || unit == 0x200F ||
                        unit == 0x061C || unit == 0xFEFF;
    if (!control && !moving && unit != u'\\') {
      shown.push_back(unit);
      continue;
    }
    char escape[8];
    if (unit == u'\\')
      std::snprintf(escape, sizeof escape, "\\\\");
    else if (unit < 0x100)
      std::snprintf(escape, sizeof escape, "\\x%02X", unsigned(unit));
    else
      std::snprintf(escape, sizeof escape, "\\u%04X", unsigned(unit));
    for (const char* c = escape; *c; ++c) shown.push_back(char16_t(*c));
  }
  return toUtf8(shown);
}

uint32_t le32(const uint8_t* bytes, size_t offset) {
  return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
         uint32_t(bytes[offset + 3]) << 24;
}

// The digest covers the bytes from section 0's data offset to the end. The program checks
// only that the digest matches; a container is sound when that range also holds every
// section after the header, so that the digest vouches for what is loaded. Returns what
// is wrong, or an empty text.
std::string sectionOutsideDigest(const uint8_t* data, size_t size) {
  const uint64_t start = le32(data, kTraceSectionTableOffset);
  if (start < kTraceHeaderSize)
    return "the digested range starts at " + std::to_string(start) + ", inside the header";
  for (size_t i = 0; i < kTraceSectionCount; ++i) {
    const uint64_t offset = le32(data, kTraceSectionTableOffset + 12 * i);
    const uint64_t compressed = le32(data, kTraceSectionTableOffset + 12 * i + 4);
    if (offset < start || offset + compressed > size || (compressed == 0 && offset >= size))
      return "section " + std::to_string(i) + " (bytes " + std::to_string(offset) + " to " +
             std::to_string(offset + compressed) + ") lies outside the digested range (bytes " +
             std::to_string(start) + " to " + std::to_string(size) + ")";
  }
  return {};
}

int verify(const std::string& containerPath) {
  std::string bytes, error;
  if (!readFile(containerPath, bytes, error)) return fail(containerPath, error);
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  TraceContainerCheck check = checkTraceContainer(data, bytes.size());
  if (check != TraceContainerCheck::Valid) return fail(containerPath, checkText(check));
  const std::string uncovered = sectionOutsideDigest(data, bytes.size());
  if (!uncovered.empty()) return fail(containerPath, uncovered);
  std::string ansi;
  TraceSectionRead read = inflateTraceSection(data, bytes.size(), ansi);
  if (read != TraceSectionRead::Inflated) return fail(containerPath, sectionText(read));

  const std::u16string text = ansiToUtf16(ansi);
  std::string().swap(ansi);
  const size_t lines = countTraceLines(text);
  if (lines > kTraceRecordMax)
    return fail(containerPath, std::to_string(lines) + " record lines; the program loads at most " +
                                   std::to_string(kTraceRecordMax) + " and takes this container as empty");
  std::vector<TraceRecord> records = splitTraceLines(text);
  std::map<int, size_t> byKind;
  std::map<std::u16string, size_t> byToken;
  size_t withoutToken = 0;
  for (const TraceRecord& record : records) {
    int kind = traceKind(record);
    ++byKind[kind];
    if (kind != kFileTraceKind) continue;
    std::u16string token = traceToken(record);
    if (token.empty())
      ++withoutToken;
    else
      ++byToken[token];
  }

  std::cout << "records: " << records.size() << "\n";
  for (const auto& [kind, count] : byKind) std::cout << "kind " << kind << ": " << count << "\n";
  std::vector<std::pair<std::u16string, size_t>> tokens(byToken.begin(), byToken.end());
  std::stable_sort(tokens.begin(), tokens.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  for (const auto& [token, count] : tokens)
    std::cout << "token " << shownText(token) << ": " << count << "\n";
  std::cout << "no token: " << withoutToken << "\n";

  uint32_t stated = uint32_t(data[kTraceLineCountOffset]) |
                    uint32_t(data[kTraceLineCountOffset + 1]) << 8 |
                    uint32_t(data[kTraceLineCountOffset + 2]) << 16 |
                    uint32_t(data[kTraceLineCountOffset + 3]) << 24;
  if (stated != records.size())
    std::cerr << kProgram << ": " << containerPath << ": note: the header states " << stated
              << " lines; the program counts the text\n";
  return 0;
}

}  // namespace
}  // namespace vorunda

int main(int argc, char** argv) {
  // Whatever goes wrong ends with a message and status 1, never an abort.
  try {
    if (argc == 4 && std::strcmp(argv[1], "build") == 0) return vorunda::build(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "verify") == 0) return vorunda::verify(argv[2]);
    return vorunda::usage();
  } catch (const std::exception& problem) {
    std::cerr << vorunda::kProgram << ": " << problem.what() << "\n";
    return 1;
  }
}
