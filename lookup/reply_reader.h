// ReplyReader: takes the lookup reply chunk by chunk as it arrives, finds the end of its
// head and its Content-Length, and reads the body's section and found= lines as soon as
// each line is whole, reporting every file the server names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorunda {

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

  // Takes a received chunk. Returns kComplete once the whole reply framed by its
  // Content-Length has arrived (also for every later call), kIncomplete otherwise,
  // including for length <= 0 and once the reader is full.
  int append(const char* chunk, long length);

  // The server closed the connection (or it broke). A reply whose head carried no usable
  // Content-Length ends here: its last line is read, even without a line end, and the
  // result is kComplete. A reply framed by a Content-Length that has not fully arrived,
  // or a head that never ended, stays kIncomplete.
  int endOfStream();

  bool isComplete() const { return complete_; }
  // The reply reached kMaximumReply; nothing more is taken.
  bool isFull() const { return full_; }
  bool headersDone() const { return headersDone_; }
  // The three-digit code of the status line ("HTTP/1.1 503 ..." gives 503) once that line
  // is whole; 0 before, and for a first line that is not an HTTP status line.
  int statusCode() const { return statusCode_; }
  size_t bodyStart() const { return bodyStart_; }
  // -1 when the head carried no usable Content-Length (the reply then ends with the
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
  void scanBody(bool toTheEnd);
  void readLine(size_t start, size_t end);
  void readFound(const char* name, size_t length);

  std::vector<std::u16string> sectionPaths_;
  FileHit onFileHit_;
  std::vector<char> buffer_;
  bool reserved_ = false;
  bool full_ = false;
  bool headersDone_ = false;
  bool complete_ = false;
  bool contentLengthTaken_ = false;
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

// The leading decimal number of `text` as the C library reads one: leading blanks and a
// sign allowed, conversion stops at the first non-digit. Returns false when no digit
// follows the blanks and the sign; `value` is then 0. At most 18 digits are meaningful
// (callers bound the text to 15 characters).
bool leadingDecimal(std::string_view text, long long& value);

}  // namespace vorunda
