// Reading a file in pieces for its signatures, on the C library's descriptors (wide paths
// on Windows).
#include "tools/sig/file_pieces.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "utils/text.h"

namespace vorunda {
namespace {

// One open file, read at given offsets.
class OpenFile {
 public:
  explicit OpenFile(const std::u16string& path) {
#ifdef _WIN32
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide text is UTF-16");
    fd_ = ::_wopen(reinterpret_cast<const wchar_t*>(path.c_str()), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
#else
    fd_ = ::open(toUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
#endif
  }
  ~OpenFile() {
#ifdef _WIN32
    if (fd_ >= 0) ::_close(fd_);
#else
    if (fd_ >= 0) ::close(fd_);
#endif
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  bool isOpen() const { return fd_ >= 0; }

  // False when the file's kind and size cannot be known.
  bool describe(bool& regular, int64_t& size) const {
#ifdef _WIN32
    struct _stati64 info = {};
    if (::_fstati64(fd_, &info) != 0) return false;
    regular = (info.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat info = {};
    if (::fstat(fd_, &info) != 0) return false;
    regular = S_ISREG(info.st_mode);
#endif
    size = int64_t(info.st_size);
    return true;
  }

  // Up to `count` bytes at `offset`: the number read, 0 at the end, -1 on an error.
  long long readAt(uint64_t offset, uint8_t* out, size_t count) {
#ifdef _WIN32
    if (::_lseeki64(fd_, int64_t(offset), SEEK_SET) < 0) return -1;
    return ::_read(fd_, out, unsigned(std::min<size_t>(count, 1u << 30)));
#else
    for (;;) {
      const ssize_t got = ::pread(fd_, out, count, off_t(offset));
      if (got < 0 && errno == EINTR) continue;
      return got;
    }
#endif
  }

  // Up to `count` bytes from where the last read ended.
  long long readNext(uint8_t* out, size_t count) {
#ifdef _WIN32
    return ::_read(fd_, out, unsigned(std::min<size_t>(count, 1u << 30)));
#else
    for (;;) {
      const ssize_t got = ::read(fd_, out, count);
      if (got < 0 && errno == EINTR) continue;
      return got;
    }
#endif
  }

  // Exactly `count` bytes at `offset`; false on an error or when the file ends first.
  bool readExactly(uint64_t offset, uint8_t* out, size_t count) {
    while (count > 0) {
      const long long got = readAt(offset, out, count);
      if (got <= 0) return false;
      out += got;
      offset += uint64_t(got);
      count -= size_t(got);
    }
    return true;
  }

 private:
  int fd_ = -1;
};

// Feeds bytes [offset, offset + length) to `digest` a piece at a time; false on a read
// error or a file that ends early.
template <class Digest>
bool digestRange(OpenFile& file, uint64_t offset, uint64_t length, std::vector<uint8_t>& piece, Digest&& digest) {
  while (length > 0) {
    const long long got = file.readAt(offset, piece.data(), size_t(std::min<uint64_t>(length, piece.size())));
    if (got <= 0) return false;
    digest(piece.data(), size_t(got));
    offset += uint64_t(got);
    length -= uint64_t(got);
  }
  return true;
}

}  // namespace

FileReadStatus signatureOfFileInPieces(const std::u16string& path, Md5Digest& md5, Sha1Digest& sha1,
                                       FileSignature& signature, const std::function<void()>& afterOpen) {
  OpenFile file(path);
  if (!file.isOpen()) return FileReadStatus::CannotOpen;
  bool regular = false;
  int64_t reported = 0;
  if (!file.describe(regular, reported)) return FileReadStatus::CannotOpen;
  if (!regular) return FileReadStatus::NotARegularFile;
  if (reported < 0) return FileReadStatus::ShortRead;
  const uint64_t size = uint64_t(reported);
  if (size >= kWholeFileLimit) return FileReadStatus::TooLarge;
  if (afterOpen) afterOpen();
  std::vector<uint8_t> piece(kFilePiece);

  if (size == 0) {
    // Its size is not known beforehand: read to the end, within the bound, and digest
    // the bytes held as the scan would.
    std::vector<uint8_t> bytes;
    for (;;) {
      const long long got = file.readNext(piece.data(), piece.size());
      if (got < 0) return FileReadStatus::ShortRead;
      if (got == 0) break;
      if (size_t(got) > kUnsizedFileLimit - bytes.size()) return FileReadStatus::TooLarge;
      bytes.insert(bytes.end(), piece.data(), piece.data() + got);
    }
    signature = computeFileSignature(bytes.data(), bytes.size(), md5, sha1);
    return FileReadStatus::Ok;
  }

  bool readFailed = false;
  uint64_t start = 0, length = 0;
  const bool region = findFirstSectionRegion(
                          size,
                          [&](uint64_t offset, size_t count, uint8_t* out) {
                            readFailed = !file.readExactly(offset, out, count);
                            return !readFailed;
                          },
                          start, length) == RegionStatus::Found;
  if (readFailed) return FileReadStatus::ShortRead;

  md5.initialise();
  sha1.initialise();
  if (!digestRange(file, 0, size, piece, [&](const uint8_t* bytes, size_t n) {
        md5.update(bytes, n);
        sha1.update(bytes, n);
      }))
    return FileReadStatus::ShortRead;
  signature = FileSignature{};
  signature.sig2 = md5Text(md5);
  signature.sig8 = sha1Text(sha1);
  if (!region) return FileReadStatus::Ok;
  // sig3 covers the first part of sig1's input, as in the scan.
  const uint64_t head = sig3Length(size_t(length));
  auto toMd5 = [&](const uint8_t* bytes, size_t n) { md5.update(bytes, n); };
  md5.initialise();
  if (!digestRange(file, start, head, piece, toMd5)) return FileReadStatus::ShortRead;
  Md5Digest atHead = md5;
  signature.sig3 = md5Text(atHead);
  if (!digestRange(file, start + head, length - head, piece, toMd5)) return FileReadStatus::ShortRead;
  signature.sig1 = md5Text(md5);
  return FileReadStatus::Ok;
}

}  // namespace vorunda
