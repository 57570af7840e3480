// Judging the one read of a version reply and parsing the build stamp from its body.
#include <gtest/gtest.h>

#include "lookup/version_query.h"

namespace vorunda {
namespace {

// The stored count is derived by counting expected fields that differ from this value, so no
// expected field may equal 77.
constexpr uint8_t kUntouched = 77;

// Order matches Case::fields: year, month, day, hour, minute, second.
std::vector<int> fieldsOf(const UpdateStamp& s) {
  return {s.year, s.month, s.day, s.hour, s.minute, s.second};
}

TEST(VersionReply, JudgesTheReplyAndParsesTheStamp) {
  // The body "100319-231644" is 13 characters; read two per field, it gives 10, 3, 19, then after
  // the '-' 23, 16, 44.
  const std::string ok = "HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\n";
  struct Case {
    const char* what;
    std::string reply;
    VersionReply verdict;
    std::vector<int> fields;  // the stamp afterwards; 77 where untouched
  };
  const std::vector<int> untouched(6, kUntouched);
  // Time fields are stored only when the seventh character is '-', and a cut body stores only
  // whole two-character fields. In " 9a3+1- 2-1x0", " 9" gives 9, "a3" gives 0, "+1" gives 1, " 2"
  // gives 2, "-1" is expected back as 255 and "x0" as 0. A 16-digit Content-Length, zero, lower
  // case, or a blank before the colon all count as missing; a head with no body still reads as
  // bodyRead with nothing stored.
  const Case cases[] = {
      {"exactly thirteen characters", ok + "100319-231644", VersionReply::bodyRead,
       {10, 3, 19, 23, 16, 44}},
      {"characters after the thirteenth are ignored", ok + "100319-2316449999\r\n",
       VersionReply::bodyRead, {10, 3, 19, 23, 16, 44}},
      {"seventh character a blank: the date only", ok + "100312 141500",
       VersionReply::bodyRead, {10, 3, 12, kUntouched, kUntouched, kUntouched}},
      {"body cut after the month", ok + "1003", VersionReply::bodyRead,
       {10, 3, kUntouched, kUntouched, kUntouched, kUntouched}},
      {"body cut inside the day", ok + "10031", VersionReply::bodyRead,
       {10, 3, kUntouched, kUntouched, kUntouched, kUntouched}},
      {"body cut after the separator", ok + "100312-", VersionReply::bodyRead,
       {10, 3, 12, kUntouched, kUntouched, kUntouched}},
      {"fields read as the C library reads numbers", ok + " 9a3+1- 2-1x0",
       VersionReply::bodyRead, {9, 0, 1, 2, 255, 0}},
      {"status 404", "HTTP/1.1 404 Not Found\r\nContent-Length: 13\r\n\r\n100319-231644",
       VersionReply::wrongStatus, untouched},
      {"status line with a trailing blank",
       "HTTP/1.1 200 OK \r\nContent-Length: 13\r\n\r\n100319-231644", VersionReply::wrongStatus,
       untouched},
      {"nothing received", "", VersionReply::wrongStatus, untouched},
      {"Content-Length with blanks before and between the digits",
       "HTTP/1.1 200 OK\r\nDate: today\r\nContent-Length:   1 3 \r\n\r\n100319-231644",
       VersionReply::bodyRead, {10, 3, 19, 23, 16, 44}},
      {"header value holding a colon", "HTTP/1.1 200 OK\r\nX-Time: 12:00\r\nContent-Length: 13\r\n\r\n100319-231644",
       VersionReply::bodyRead, {10, 3, 19, 23, 16, 44}},
      {"no Content-Length", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\n100319-231644",
       VersionReply::noContentLength, untouched},
      {"Content-Length zero", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n100319-231644",
       VersionReply::noContentLength, untouched},
      {"Content-Length in lower case", "HTTP/1.1 200 OK\r\ncontent-length: 13\r\n\r\n100319-231644",
       VersionReply::noContentLength, untouched},
      {"blank before the colon", "HTTP/1.1 200 OK\r\nContent-Length : 13\r\n\r\n100319-231644",
       VersionReply::noContentLength, untouched},
      {"Content-Length of 16 digits",
       "HTTP/1.1 200 OK\r\nContent-Length: 0000000000000013\r\n\r\n100319-231644",
       VersionReply::noContentLength, untouched},
      {"head and body in separate reads: only the head arrived", ok, VersionReply::bodyRead,
       untouched},
      {"head not ended", "HTTP/1.1 200 OK\r\nContent-Length: 13\r\n", VersionReply::headNotEnded,
       untouched},
      {"lines ended by bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 13\n\n100319-231644",
       VersionReply::bodyRead, {10, 3, 19, 23, 16, 44}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh stamp per case, so a case cannot see fields written by an earlier one.
    UpdateStamp stamp{kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched};
    const VersionReplyResult result = readVersionReply(c.reply.data(), c.reply.size(), stamp);
    EXPECT_EQ(result.verdict, c.verdict);
    EXPECT_EQ(fieldsOf(stamp), c.fields);
    int stored = 0;
    // Six untouched fields mean zero stored, so error verdicts are expected to report 0.
    for (int field : c.fields) stored += field != kUntouched;
    EXPECT_EQ(result.fieldsStored, stored);
  }
}

}  // namespace
}  // namespace vorunda
