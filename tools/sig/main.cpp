// vorunda-sig: prints the four signatures of each file given, computed by the scan's own
// code, either as numbered sections laid out as in the lookup request or, with --tsv, as
// one tab-separated line per file (sig1, sig2, sig3, sig8, path) for the update server's
// import.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "platform/file_reader.h"
#include "utils/text.h"
#include "scan/file_signatures.h"

namespace {

using namespace vorunda;

const char kUsage[] =
    "usage: vorunda-sig [--tsv] FILE...\n"
    "Prints the signatures (sig1, sig2, sig3, sig8) of each file as the scan computes them:\n"
    "numbered sections as in the lookup request, or with --tsv one line per file:\n"
    "sig1 TAB sig2 TAB sig3 TAB sig8 TAB path. sig1 and sig3 are empty for a file without\n"
    "a section with raw data. Files that cannot be read are reported and make the exit\n"
    "code 1. Both outputs are line-safe: a path with a tab, CR, LF or other control\n"
    "character is not printed but reported, with those characters written as \\xHH.\n";

// A path for a one-line message: control characters (which could end or split the line)
// as \xHH, everything else as it is.
std::string shownPath(const std::u16string& path) {
  std::u16string shown;
  for (char16_t unit : path) {
    if (unit < 0x20 || unit == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", unsigned(unit));
      for (const char* c = escape; *c; ++c) shown.push_back(char16_t(*c));
    } else {
      shown.push_back(unit);
    }
  }
  return toUtf8(shown);
}

bool hasControlCharacter(const std::u16string& path) {
  for (char16_t unit : path)
    if (unit < 0x20 || unit == 0x7F) return true;
  return false;
}

const char* failureText(FileReadStatus status) {
  switch (status) {
    case FileReadStatus::CannotOpen: return "cannot be opened";
    case FileReadStatus::TooLarge: return "is 4 GiB or larger, reports size 0 and holds more than 64 MiB, or there is no memory for it";
    case FileReadStatus::ShortRead: return "could not be read whole";
    case FileReadStatus::NotARegularFile: return "is not a regular file (a folder, FIFO or device)";
    case FileReadStatus::Ok: break;
  }
  return "could not be read";
}

void writeOut(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

#ifdef _WIN32
// The signatures of a file read whole, as the scan reads it.
FileReadStatus signatureOfFile(const std::u16string& path, Md5Digest& md5, Sha1Digest& sha1,
                               FileSignature& signature) {
  FileBytes bytes;
  const FileReadStatus status = systemFileReader().readWholeFile(path, bytes);
  if (status == FileReadStatus::Ok) signature = computeFileSignature(bytes.data.get(), bytes.size, md5, sha1);
  return status;
}
#else
// Files that report size 0 (those of /proc and /sys) are read to their end, up to this.
constexpr size_t kUnsizedLimit = size_t(64) << 20;
// Other files are digested in pieces of this size, whatever their size.
constexpr size_t kPiece = size_t(1) << 20;

// Feeds bytes [offset, offset + length) of `fd` to `digest` a piece at a time; false on a
// read error or a file that ends early.
template <class Digest>
bool digestRange(int fd, uint64_t offset, uint64_t length, std::vector<uint8_t>& piece, Digest&& digest) {
  while (length > 0) {
    const ssize_t got = ::pread(fd, piece.data(), size_t(std::min<uint64_t>(length, piece.size())), off_t(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    digest(piece.data(), size_t(got));
    offset += uint64_t(got);
    length -= uint64_t(got);
  }
  return true;
}

// The same signatures as the scan computes from the file read whole, but in pieces of one
// bounded buffer: the region is found in a read-only mapping of the file (which touches
// only the header pages), then the whole file and the region are read and digested piece
// by piece. A file that reports size 0 is read to its end, up to kUnsizedLimit.
FileReadStatus signatureOfFile(const std::u16string& path, Md5Digest& md5, Sha1Digest& sha1,
                               FileSignature& signature) {
  const int fd = ::open(toUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return FileReadStatus::CannotOpen;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info = {};
  if (::fstat(fd, &info) != 0) return FileReadStatus::CannotOpen;
  if (!S_ISREG(info.st_mode)) return FileReadStatus::NotARegularFile;
  if (info.st_size < 0) return FileReadStatus::ShortRead;
  const uint64_t size = uint64_t(info.st_size);
  if (size >= kWholeFileLimit) return FileReadStatus::TooLarge;
  std::vector<uint8_t> piece(kPiece);

  if (size == 0) {
    std::vector<uint8_t> bytes;
    for (;;) {
      const ssize_t got = ::read(fd, piece.data(), piece.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return FileReadStatus::ShortRead;
      if (got == 0) break;
      if (size_t(got) > kUnsizedLimit - bytes.size()) return FileReadStatus::TooLarge;
      bytes.insert(bytes.end(), piece.data(), piece.data() + got);
    }
    signature = computeFileSignature(bytes.data(), bytes.size(), md5, sha1);
    return FileReadStatus::Ok;
  }

  size_t start = 0, length = 0;
  void* mapped = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, fd, 0);
  if (mapped == MAP_FAILED) return FileReadStatus::ShortRead;
  const bool region = firstSectionRegion(static_cast<const uint8_t*>(mapped), size_t(size), start, length);
  ::munmap(mapped, size_t(size));

  md5.initialise();
  sha1.initialise();
  if (!digestRange(fd, 0, size, piece, [&](const uint8_t* bytes, size_t n) {
        md5.update(bytes, n);
        sha1.update(bytes, n);
      }))
    return FileReadStatus::ShortRead;
  signature = FileSignature{};
  signature.sig2 = md5Text(md5);
  signature.sig8 = sha1Text(sha1);
  if (!region) return FileReadStatus::Ok;
  // sig3 covers the first part of sig1's input, as in the scan.
  const size_t head = sig3Length(length);
  auto toMd5 = [&](const uint8_t* bytes, size_t n) { md5.update(bytes, n); };
  md5.initialise();
  if (!digestRange(fd, start, head, piece, toMd5)) return FileReadStatus::ShortRead;
  Md5Digest atHead = md5;
  signature.sig3 = md5Text(atHead);
  if (!digestRange(fd, start + head, length - head, piece, toMd5)) return FileReadStatus::ShortRead;
  signature.sig1 = md5Text(md5);
  return FileReadStatus::Ok;
}
#endif

int run(const std::vector<std::u16string>& args) {
  bool tsv = false;
  std::vector<std::u16string> files;
  bool optionsEnd = false;
  for (const std::u16string& arg : args) {
    if (!optionsEnd && arg == u"--tsv") {
      tsv = true;
    } else if (!optionsEnd && arg == u"--") {
      optionsEnd = true;
    } else if (!optionsEnd && (arg == u"-h" || arg == u"--help")) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!optionsEnd && arg.size() > 1 && arg[0] == u'-') {
      std::fprintf(stderr, "vorunda-sig: unknown option %s\n%s", toUtf8(arg).c_str(), kUsage);
      return 2;
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  Md5Digest md5;
  Sha1Digest sha1;
  uint32_t sections = 0;
  int exitCode = 0;
  for (const std::u16string& path : files) {
    const std::string shown = shownPath(path);
    // Each path is one line of either output; one that a reader would split is refused.
    if (hasControlCharacter(path)) {
      std::fprintf(stderr, "vorunda-sig: %s: a path with a tab, line break or other control character cannot be printed\n",
                   shown.c_str());
      exitCode = 1;
      continue;
    }
    FileSignature signature;
    const FileReadStatus status = signatureOfFile(path, md5, sha1, signature);
    if (status != FileReadStatus::Ok) {
      std::fprintf(stderr, "vorunda-sig: %s: %s\n", shown.c_str(), failureText(status));
      exitCode = 1;
      continue;
    }
    if (tsv) {
      writeOut(toUtf8(signature.sig1 + u"\t" + signature.sig2 + u"\t" + signature.sig3 + u"\t" +
                      signature.sig8 + u"\t") +
               shown + "\n");
    } else {
      std::u16string section;
      appendSignatureSection(section, ++sections, signature, path);
      writeOut(toUtf8(section));
    }
  }
  std::fflush(stdout);
  return exitCode;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide text is UTF-16");
  // The sections carry their own CR LF; nothing may be added to them.
  _setmode(_fileno(stdout), _O_BINARY);
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
  return run(args);
}
#else
int main(int argc, char** argv) {
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.push_back(fromUtf8(argv[i]));
  return run(args);
}
#endif
