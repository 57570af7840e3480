// ReplyReader: takes the lookup reply chunk by chunk as it arrives, finds the end of its
// head and its Content-Length, and reads the body's section and found= lines as soon as
// each line is whole, reporting every file the server names. It alone decides whether a
// reply is a whole lookup reply; both programs take its word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorunda {

// Why the reader stopped taking a reply before it was complete. Every fault is final: the
// reader takes no further bytes, and names it reported before the fault stand.
enum class ReplyFault {
  None,
  NotOkStatus,      // the status line is whole and its code is not 200 (or it is no HTTP
                    // status line): the body is no lookup reply and is not read
  AmbiguousLength,  // the head does not say the body's length in one way only: two
                    // Content-Length values that differ, a value that is not a plain
                    // decimal number, or a Transfer-Encoding (chunks are not decoded)
  NotLookupLine,    // a body line that is none of the reply's own lines (a section head,
                    // a found= line, an empty line), or a body whose Content-Length ends
                    // it inside a line
};

class ReplyReader {
 public:
  // Called once per found= line that refers to a known section: the malware name
  // (converted from the system ANSI code page) and the path of that section's file.
  using FileHit = std::function<void(const std::u16string& name, const std::u16string& path)>;

  static constexpr int kIncomplete = 0;
  static constexpr int kComplete = 2;

  // The most reply bytes kept; a reply that would grow beyond this is cut here and not
  // read further.
  static constexpr size_t kMaximumReply = size_t(16) << 20;
  static constexpr size_t kMaximumNameBytes = 255;
  static constexpr size_t kMaximumNameUnits = 259;
  static constexpr size_t kMaximumNumberText = 15;

  // `sectionPaths[n - 1]` is the file of signature section n; the number of entries is
  // the section count.
  ReplyReader(std::vector<std::u16string> sectionPaths, FileHit onFileHit);

  // Takes a received chunk. Returns kComplete once a status-200 reply has arrived whole
  // (its body framed by its Content-Length, every body line one of the reply's own) and
  // also for every later call; kIncomplete otherwise, including for length <= 0, once
  // the reader is full and once it has a fault.
  int append(const char* chunk, long length);

  // The server closed the connection (or it broke). A status-200 reply whose head
  // carried no Content-Length ends here when its body is empty or ends with a line end:
  // the result is kComplete. A body cut inside a line stays kIncomplete, and the cut
  // line is not read (a cut name would name the wrong malware). A reply framed by a
  // Content-Length that has not fully arrived, or a head that never ended, stays
  // kIncomplete.
  int endOfStream();

  bool isComplete() const { return complete_; }
  ReplyFault fault() const { return fault_; }
  // The reply reached kMaximumReply; nothing more is taken.
  bool isFull() const { return full_; }
  bool headersDone() const { return headersDone_; }
  // The three-digit code of the status line ("HTTP/1.1 503 ..." gives 503) once that line
  // is whole; 0 before, and for a first line that is not an HTTP status line.
  int statusCode() const { return statusCode_; }
  size_t bodyStart() const { return bodyStart_; }
  // -1 when the head carried no Content-Length (the reply then ends with the
  // connection).
  long long contentLength() const { return contentLength_; }
  size_t used() const { return buffer_.size(); }
  size_t capacity() const { return buffer_.capacity(); }
  // Where the body scan resumes: the start of the first line not yet read.
  size_t cursor() const { return cursor_; }
  bool hasSection() const { return hasSection_; }
  long long currentSection() const { return section_; }

 private:
  void scanHead();
  void readHeader(std::string_view line);
  void scanBody(bool atEndOfStream);
  void readLine(size_t start, size_t end);
  void readFound(const char* name, size_t length);

  std::vector<std::u16string> sectionPaths_;
  FileHit onFileHit_;
  std::vector<char> buffer_;
  bool reserved_ = false;
  bool full_ = false;
  bool headersDone_ = false;
  bool complete_ = false;
  ReplyFault fault_ = ReplyFault::None;
  bool statusLineSeen_ = false;
  int statusCode_ = 0;
  size_t headCursor_ = 0;
  size_t searchFrom_ = 0;  // where the search for the next line feed resumes
  size_t bodyStart_ = 0;
  long long contentLength_ = -1;
  size_t cursor_ = 0;
  bool hasSection_ = false;
  long long section_ = 0;
};

// The code of an HTTP status line without its line end: "HTTP/", the version, one blank,
// three digits, then a blank or the end. 0 for anything else.
int httpStatusCode(std::string_view line);

}  // namespace vorunda
