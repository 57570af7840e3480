// Whole-file reads with the POSIX calls, paths converted to UTF-8.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/file_reader.h"
#include "utils/text.h"

namespace vorunda {
namespace {

class PosixFileReader final : public FileReader {
 public:
  FileReadStatus readWholeFile(const std::u16string& path, FileBytes& bytes) override {
    bytes.size = 0;
    // Without O_NONBLOCK the open of a FIFO waits for a writer, for ever if none comes;
    // the kind of file is checked before anything is read.
    int fd = ::open(toUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return FileReadStatus::CannotOpen;
    FileReadStatus status = readOpened(fd, bytes);
    ::close(fd);
    if (status != FileReadStatus::Ok) bytes.size = 0;
    return status;
  }

 private:
  static FileReadStatus readOpened(int fd, FileBytes& bytes) {
    struct stat info = {};
    if (::fstat(fd, &info) != 0) return FileReadStatus::ShortRead;
    if (!S_ISREG(info.st_mode)) return FileReadStatus::NotARegularFile;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return FileReadStatus::ShortRead;
    if (info.st_size < 0) return FileReadStatus::ShortRead;
    const uint64_t size = uint64_t(info.st_size);
    if (size >= kWholeFileLimit || size > SIZE_MAX) return FileReadStatus::TooLarge;
    if (!bytes.reserve(size_t(size))) return FileReadStatus::TooLarge;
    size_t done = 0;
    while (done < size) {
      ssize_t got = ::read(fd, bytes.data.get() + done, size - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return FileReadStatus::ShortRead;
      done += size_t(got);
    }
    bytes.size = size;
    return FileReadStatus::Ok;
  }
};

}  // namespace

FileReader& systemFileReader() {
  static PosixFileReader instance;
  return instance;
}

}  // namespace vorunda
