// The version query and the judging of its reply.
#include "lookup/version_query.h"

#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "lookup/http_exchange.h"
#include "lookup/reply_reader.h"
#include "utils/decimal.h"

namespace vorunda {
namespace {

// Compared whole up to the first CR or LF, so "HTTP/1.0 200 OK" or a different reason phrase is
// rejected.
constexpr std::string_view kStatusLine = "HTTP/1.1 200 OK";
constexpr size_t kNumberText = 15;

// The stamp from the body: two characters a field, the separator checked before the hour.
int readStamp(std::string_view body, UpdateStamp& stamp) {
  struct Field {
    size_t offset;
    uint8_t UpdateStamp::*member;
  };
  static constexpr Field kFields[] = {
      {0, &UpdateStamp::year}, {2, &UpdateStamp::month},  {4, &UpdateStamp::day},
      {7, &UpdateStamp::hour}, {9, &UpdateStamp::minute}, {11, &UpdateStamp::second},
  };
  int stored = 0;
  for (const Field& field : kFields) {
    // Before the hour field, byte 6 must be "-". "240115-093000" yields six fields, while
    // "240115093000" stops after the day with three.
    if (field.offset == 7 && (body.size() < 7 || body[6] != '-')) break;
    if (body.size() < field.offset + 2) break;
    long long value = 0;
    leadingDecimalSaturated(body.substr(field.offset, 2), LLONG_MIN, LLONG_MAX, value);
    // The parsed value is cut to 8 bits, so a two-character field read as a negative number wraps.
    stamp.*field.member = uint8_t(value);
    ++stored;
  }
  return stored;
}

}  // namespace

VersionReplyResult readVersionReply(const char* data, size_t length, UpdateStamp& stamp) {
  VersionReplyResult result;
  std::string_view reply(data, length);
  // Without any CR or LF, `statusEnd` is npos and the whole reply is compared as the status line.
  size_t statusEnd = reply.find_first_of("\r\n");
  if (reply.substr(0, statusEnd) != kStatusLine) return result;

  result.verdict = VersionReply::headNotEnded;
  size_t position = reply.find('\n');
  if (position == std::string_view::npos) return result;
  ++position;
  bool contentLengthSeen = false;
  for (;;) {
    size_t lineFeed = reply.find('\n', position);
    if (lineFeed == std::string_view::npos) return result;
    std::string_view line = reply.substr(position, lineFeed - position);
    position = lineFeed + 1;
    // Cuts the line at its first CR, not only at a trailing one.
    line = line.substr(0, line.find('\r'));
    if (line.empty()) break;
    size_t colon = line.find(':');
    // The name must match "Content-Length" exactly in letter case, with nothing before the colon.
    // Every other header is skipped.
    if (colon == std::string_view::npos || line.substr(0, colon) != "Content-Length") continue;
    std::string digits;
    // Drops every blank, inner ones too, so "1 2" is read as 12.
    for (char c : line.substr(colon + 1)) {
      if (c != ' ') digits += c;
    }
    long long value = 0;
    if (digits.size() <= kNumberText &&
        leadingDecimalSaturated(digits, LLONG_MIN, LLONG_MAX, value) && value > 0) {
      contentLengthSeen = true;
    }
  }
  if (!contentLengthSeen) {
    result.verdict = VersionReply::noContentLength;
    return result;
  }
  result.verdict = VersionReply::bodyRead;
  // `position` now points just past the empty line, which is the first body byte.
  result.fieldsStored = readStamp(reply.substr(position), stamp);
  return result;
}

bool queryServerVersion(const UpdateServerAddress& server, UpdateStamp& stamp,
                        ProgramOutput& output, const SocketTimeouts& timeouts) {
  TcpConnection connection;
  if (!connectToUpdateServer(connection, server, timeouts, output)) return false;
  const std::string request =
      "GET /nimora/version/ HTTP/1.1\r\nHost: " + server.hostHeader + "\r\n\r\n";
  connection.sendBytes(request.data(), request.size());

  static constexpr size_t kReadSize = 1024;
  char block[kReadSize];
  // A single receive call is made, so the zeroed block only holds bytes from that one read.
  std::memset(block, 0, sizeof block);
  long received = connection.receive(block, kReadSize);
  // The verdict is discarded. The function returns true once connected, whatever arrived.
  if (received > 0) readVersionReply(block, size_t(received), stamp);
  connection.close();
  return true;
}

}  // namespace vorunda
