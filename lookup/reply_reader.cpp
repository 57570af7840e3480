// Reads the lookup reply as it arrives.
#include "lookup/reply_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/text.h"

namespace vorunda {
namespace {

constexpr std::string_view kContentLength = "Content-Length: ";
constexpr std::string_view kFound = "found=";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

bool leadingDecimal(std::string_view text, long long& value) {
  value = 0;
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    if (digits < 18) value = value * 10 + (text[i] - '0');
  }
  if (negative) value = -value;
  return digits > 0;
}

ReplyReader::ReplyReader(std::vector<std::u16string> sectionPaths, FileHit onFileHit)
    : sectionPaths_(std::move(sectionPaths)), onFileHit_(std::move(onFileHit)) {}

int ReplyReader::append(const char* chunk, long length) {
  if (complete_) return kComplete;
  if (length <= 0 || full_) return kIncomplete;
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
  if (!headersDone_) return kIncomplete;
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
  if (!headersDone_ || contentLength_ >= 0 || full_) return kIncomplete;
  scanBody(true);
  return kComplete;
}

// Reads the head line by line as the lines become whole. The status line's code is kept
// for the exchange's outcome but changes nothing in the reading; the first
// "Content-Length: " line (this spelling exactly) gives the body length, and
// the first empty line ends the head.
void ReplyReader::scanHead() {
  while (!headersDone_) {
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
    } else if (line.empty()) {
      headersDone_ = true;
      bodyStart_ = headCursor_;
      cursor_ = bodyStart_;
    } else if (!contentLengthTaken_ && line.size() > kContentLength.size() &&
               line.substr(0, kContentLength.size()) == kContentLength) {
      contentLengthTaken_ = true;
      std::string_view value = line.substr(kContentLength.size());
      value = value.substr(0, value.find('\r'));
      long long number = 0;
      if (value.size() <= kMaximumNumberText && leadingDecimal(value, number) && number >= 0) {
        contentLength_ = number;
      }
    }
  }
}

// Reads every whole body line from the cursor on. The body ends at body start plus the
// Content-Length (bytes past it belong to no reply); `toTheEnd` reads the last line even
// without its line end, for a reply that ends with the connection.
void ReplyReader::scanBody(bool toTheEnd) {
  size_t end = buffer_.size();
  if (contentLength_ >= 0 && uint64_t(contentLength_) <= end - bodyStart_) {
    end = bodyStart_ + size_t(contentLength_);
    toTheEnd = true;
    complete_ = true;
  }
  while (cursor_ < end) {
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
  if (toTheEnd) {
    if (cursor_ < end) readLine(cursor_, end);
    cursor_ = end;
    complete_ = true;
  }
}

// One body line without its line feed. A found= line reports the file of the current
// section; a line "[" n "]" whose second byte is no letter selects section n; every other
// line is ignored.
void ReplyReader::readLine(size_t start, size_t end) {
  std::string_view line(buffer_.data() + start, end - start);
  line = line.substr(0, line.find('\r'));
  if (line.substr(0, kFound.size()) == kFound) {
    std::string_view name = line.substr(kFound.size(), kMaximumNameBytes);
    readFound(name.data(), name.size());
    return;
  }
  if (line.size() >= 2 && line[0] == '[' && !isAsciiLetter(line[1])) {
    size_t close = line.find(']');
    if (close == std::string_view::npos || close - 1 > kMaximumNumberText) return;
    leadingDecimal(line.substr(1, close - 1), section_);
    hasSection_ = true;
  }
}

void ReplyReader::readFound(const char* name, size_t length) {
  if (!hasSection_ || section_ < 1 || uint64_t(section_) > sectionPaths_.size()) return;
  std::u16string text = ansiToUtf16(std::string_view(name, length));
  if (text.size() > kMaximumNameUnits) text.resize(kMaximumNameUnits);
  if (onFileHit_) onFileHit_(text, sectionPaths_[size_t(section_ - 1)]);
}

}  // namespace vorunda
