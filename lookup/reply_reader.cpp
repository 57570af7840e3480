// Reads the lookup reply as it arrives.
#include "lookup/reply_reader.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "utils/decimal.h"
#include "platform/codepage.h"
#include "utils/text.h"

namespace vorunda {
namespace {

constexpr std::string_view kFound = "found=";

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmedBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Header names compare without regard to A-Z case, as HTTP has them.
bool sameHeaderName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  return true;
}

}  // namespace

ReplyReader::ReplyReader(std::vector<std::u16string> sectionPaths, FileHit onFileHit)
    : sectionPaths_(std::move(sectionPaths)), onFileHit_(std::move(onFileHit)) {}

int ReplyReader::append(const char* chunk, long length) {
  if (complete_) return kComplete;
  if (length <= 0 || full_ || fault_ != ReplyFault::None) return kIncomplete;
  if (!reserved_) {
    reserved_ = true;
    // Room for a few short lines per section saves most regrowth.
    size_t expected = (std::min(sectionPaths_.size(), kMaximumReply / 128) + 4) * 128;
    buffer_.reserve(std::min(expected, kMaximumReply));
  }
  size_t taken = size_t(length);
  if (taken >= kMaximumReply - buffer_.size()) {
    taken = kMaximumReply - buffer_.size();
    full_ = true;
  }
  if (taken > buffer_.capacity() - buffer_.size()) {
    // Grow by doubling, never past the limit: regrowth stays rare for long replies.
    size_t wanted = std::max(buffer_.size() + taken, std::min(buffer_.capacity() * 2, kMaximumReply));
    buffer_.reserve(wanted);
  }
  buffer_.insert(buffer_.end(), chunk, chunk + taken);
  if (!headersDone_) scanHead();
  if (!headersDone_ || fault_ != ReplyFault::None) return kIncomplete;
  scanBody(false);
  return complete_ ? kComplete : kIncomplete;
}

int httpStatusCode(std::string_view line) {
  constexpr std::string_view kHttp = "HTTP/";
  if (line.substr(0, kHttp.size()) != kHttp) return 0;
  size_t blank = line.find(' ');
  if (blank == std::string_view::npos || line.size() - blank < 4) return 0;
  std::string_view code = line.substr(blank + 1, 3);
  int value = 0;
  for (char c : code) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  if (line.size() - blank > 4 && line[blank + 4] != ' ') return 0;
  return value;
}

int ReplyReader::endOfStream() {
  if (complete_) return kComplete;
  if (!headersDone_ || contentLength_ >= 0 || full_ || fault_ != ReplyFault::None)
    return kIncomplete;
  scanBody(true);
  return complete_ ? kComplete : kIncomplete;
}

// Reads the head line by line as the lines become whole. A status line whose code is not
// 200 ends the reading there: what follows is no lookup reply. The first empty line ends
// the head.
void ReplyReader::scanHead() {
  while (!headersDone_ && fault_ == ReplyFault::None) {
    size_t from = std::max(headCursor_, searchFrom_);
    const void* found =
        from < buffer_.size() ? std::memchr(buffer_.data() + from, '\n', buffer_.size() - from) : nullptr;
    if (found == nullptr) {
      searchFrom_ = buffer_.size();  // a long line is searched once, not once per chunk
      return;
    }
    size_t lineFeed = size_t(static_cast<const char*>(found) - buffer_.data());
    std::string_view line(buffer_.data() + headCursor_, lineFeed - headCursor_);
    headCursor_ = lineFeed + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!statusLineSeen_) {
      statusLineSeen_ = true;
      statusCode_ = httpStatusCode(line);
      if (statusCode_ != 200) fault_ = ReplyFault::NotOkStatus;
    } else if (line.empty()) {
      headersDone_ = true;
      bodyStart_ = headCursor_;
      cursor_ = bodyStart_;
    } else {
      readHeader(line);
    }
  }
}

// One header line. The body's length must be stated once: every Content-Length line
// (any letter case, blanks around the value allowed) must carry the same plain decimal
// number, at most kMaximumNumberText digits. Two that differ leave the body's end to the
// reader's guess, and a guess is what a forged or broken reply relies on (a "0" before
// the real length would hide every name), so the reply is refused instead. A
// Transfer-Encoding frames the body in chunks, which this reader does not decode.
void ReplyReader::readHeader(std::string_view line) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;
  const std::string_view name = trimmedBlanks(line.substr(0, colon));
  if (sameHeaderName(name, "transfer-encoding")) {
    fault_ = ReplyFault::AmbiguousLength;
    return;
  }
  if (!sameHeaderName(name, "content-length")) return;
  unsigned long long number = 0;
  if (!wholeDecimalAtMost(trimmedBlanks(line.substr(colon + 1)), 999'999'999'999'999ull,
                          LeadingZeros::Allowed, number) ||
      (contentLength_ >= 0 && uint64_t(contentLength_) != number)) {
    fault_ = ReplyFault::AmbiguousLength;
    return;
  }
  contentLength_ = static_cast<long long>(number);
}

// Reads every whole body line from the cursor on. The body ends at body start plus the
// Content-Length (bytes past it belong to no reply), or, without one, where the
// connection ended (`atEndOfStream`). Either way the reply is complete only when its body
// ends with a whole line: a body framed by its length that ends inside a line is not a
// lookup reply, and one cut by the connection inside a line has not arrived whole.
void ReplyReader::scanBody(bool atEndOfStream) {
  size_t end = buffer_.size();
  bool atBodyEnd = atEndOfStream;
  if (contentLength_ >= 0 && uint64_t(contentLength_) <= end - bodyStart_) {
    end = bodyStart_ + size_t(contentLength_);
    atBodyEnd = true;
  }
  while (cursor_ < end && fault_ == ReplyFault::None) {
    size_t from = std::max(cursor_, searchFrom_);
    const void* lineFeed = from < end ? std::memchr(buffer_.data() + from, '\n', end - from) : nullptr;
    if (lineFeed == nullptr) {
      searchFrom_ = end;  // a long line is searched once, not once per chunk
      break;
    }
    size_t next = size_t(static_cast<const char*>(lineFeed) - buffer_.data()) + 1;
    readLine(cursor_, next - 1);
    cursor_ = next;
  }
  if (fault_ != ReplyFault::None || !atBodyEnd) return;
  if (cursor_ < end) {
    // The last line has no line end.
    if (contentLength_ >= 0) fault_ = ReplyFault::NotLookupLine;
    return;
  }
  complete_ = true;
}

// One body line without its line feed (and without the CR before it). A found= line
// reports the file of the current section; a line "[" n "]" whose second byte is no
// letter selects section n; a head whose second byte is a letter ("[General]", "[t1]")
// and an empty line change nothing. Any other line is a fault.
void ReplyReader::readLine(size_t start, size_t end) {
  std::string_view line(buffer_.data() + start, end - start);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.find('\r') != std::string_view::npos) {
    fault_ = ReplyFault::NotLookupLine;
    return;
  }
  if (line.empty()) return;
  if (line.substr(0, kFound.size()) == kFound) {
    std::string_view name = line.substr(kFound.size(), kMaximumNameBytes);
    readFound(name.data(), name.size());
    return;
  }
  // A head: "[" first, its only "]" last.
  if (line.size() < 2 || line[0] != '[' || line.find(']') != line.size() - 1) {
    fault_ = ReplyFault::NotLookupLine;
    return;
  }
  if (isAsciiLetter(line[1])) return;
  std::string_view number = line.substr(1, line.size() - 2);
  if (number.size() > kMaximumNumberText) return;
  leadingDecimalSaturated(number, LLONG_MIN, LLONG_MAX, section_);
  hasSection_ = true;
}
void ReplyReader::readFound(const char* name, size_t length) {
  if (!hasSection_ || section_ < 1 || uint64_t(section_) > sectionPaths_.size()) return;
  std::u16string text = ansiToUtf16(std::string_view(name, length));
  if (text.size() > kMaximumNameUnits) text.resize(kMaximumNameUnits);
  if (onFileHit_) onFileHit_(text, sectionPaths_[size_t(section_ - 1)]);
}

}  // namespace vorunda
