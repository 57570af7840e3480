// The reply reader over a table of replies, each fed in one piece, split in two at every
// byte, and one byte at a time: the head, the framing and every body line must come out
// the same however the bytes arrive.
#include <gtest/gtest.h>

#include "lookup/reply_reader.h"
#include "scan/detection_list.h"
#include "utils/text.h"

namespace vorunda {
namespace {

// Three paths make sections [1] to [3] valid; [0] and [4] fall outside.
const std::vector<std::u16string> kPaths = {u"c:\\one.dll", u"c:\\two.exe", u"c:\\three.sys"};

// The equality operator lets EXPECT_EQ compare whole vectors of hits.
struct Hit {
  std::u16string name;
  std::u16string path;
  bool operator==(const Hit& other) const { return name == other.name && path == other.path; }
};

// Lets gtest print a failing hit as "name @ path" instead of raw bytes.
void PrintTo(const Hit& hit, std::ostream* out) {
  *out << toUtf8(hit.name) << " @ " << toUtf8(hit.path);
}

}  // namespace

// Defined in vorunda, where ReplyFault lives, so gtest finds it by argument-dependent lookup. The
// array is indexed by the enum's integer value, so this list must keep the order of ReplyFault's
// members.
void PrintTo(ReplyFault fault, std::ostream* out) {
  static const char* const kNames[] = {"None", "NotOkStatus", "AmbiguousLength", "NotLookupLine"};
  *out << kNames[int(fault)];
}

namespace {

// The extra Server header checks that the reader skips headers unrelated to framing.
std::string withLength(std::string_view body) {
  return "HTTP/1.1 200 OK\r\nServer: test\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + std::string(body);
}

// Everything a case checks after one feeding: the hits in order, whether the reply completed, the
// length taken and the fault.
struct Outcome {
  std::vector<Hit> hits;
  bool complete = false;
  long long contentLength = 0;
  ReplyFault fault = ReplyFault::None;
};

// Feeds `reply` in the given chunk sizes (the rest as the last chunk), then, when
// `closed`, ends the stream.
Outcome feed(const std::string& reply, const std::vector<size_t>& sizes, bool closed) {
  Outcome outcome;
  ReplyReader reader(kPaths, [&](const std::u16string& name, const std::u16string& path) {
    outcome.hits.push_back({name, path});
  });
  size_t offset = 0;
  int state = ReplyReader::kIncomplete;
  // Chunks are fed from the front of the reply; the sizes are expected to sum to no more than its
  // length.
  for (size_t size : sizes) {
    state = reader.append(reply.data() + offset, long(size));
    offset += size;
  }
  // Whatever the listed sizes did not cover is sent as one final chunk, so an empty size list
  // feeds the reply whole.
  if (offset < reply.size()) state = reader.append(reply.data() + offset, long(reply.size() - offset));
  // endOfStream's result replaces append's, so a reply that only a close can end is judged at the
  // close.
  if (closed) state = reader.endOfStream();
  outcome.complete = state == ReplyReader::kComplete;
  // The value returned by the last call must agree with the reader's own isComplete.
  EXPECT_EQ(outcome.complete, reader.isComplete());
  outcome.contentLength = reader.contentLength();
  outcome.fault = reader.fault();
  return outcome;
}

struct ReplyCase {
  const char* what;
  std::string reply;
  bool closed;  // the server closes the connection after the last byte
  std::vector<Hit> hits;
  bool complete;
  long long contentLength;  // -1: none taken
  // Defaults to no fault, so only the faulty cases need to name one.
  ReplyFault fault = ReplyFault::None;
};

// The Content-Length that withLength wrote.
constexpr long long kBodyLength = -2;

constexpr ReplyFault kNotOk = ReplyFault::NotOkStatus;
constexpr ReplyFault kAmbiguous = ReplyFault::AmbiguousLength;
constexpr ReplyFault kNotLookup = ReplyFault::NotLookupLine;

const std::string kBody = "[1]\r\nfound=Trojan.A\r\nfound=Riskware.B\r\n";
// A 300-byte name, used to show names being cut to 255.
const std::string kLongName(300, 'n');
// The page contains "found=" inside a line but never at the start of one, so a reader that
// searched for the text anywhere would wrongly take it.
const std::string kPortalPage =
    "<!DOCTYPE html>\r\n<html><head><title>Sign in to the guest network</title></head>\r\n"
    "<body><form action=\"/login\">found=nothing</form></body></html>\r\n";

// Notes on the cases: found= before any section line is dropped. "[ 3]" is accepted while [0],
// [4], [-1] and [] select nothing. A trace or General header neither selects nor ends a section.
// Bytes above 127 map one to one, 0xE9 to é and 0x80 to the euro sign. A Content-Length of 16
// digits is refused by its value, not its length. A length of 13 ends the body inside "found=ABC",
// which cuts the line and becomes NotLookupLine. A 16-character section number is ignored, while
// the 15-character one selects section 3.
std::vector<ReplyCase> replyCases() {
  return {
      {"section line then two found= lines", withLength(kBody), false,
       {{u"Trojan.A", kPaths[0]}, {u"Riskware.B", kPaths[0]}}, true, kBodyLength},
      {"found= before any section line",
       withLength("found=Early\r\n[2]\r\nfound=Late\r\n"), false, {{u"Late", kPaths[1]}}, true,
       kBodyLength},
      {"section numbers out of range",
       withLength("[0]\r\nfound=A\r\n[4]\r\nfound=B\r\n[-1]\r\nfound=C\r\n[]\r\nfound=D\r\n"
                  "[ 3]\r\nfound=E\r\n"),
       false, {{u"E", kPaths[2]}}, true, kBodyLength},
      {"trace section header and general header select nothing",
       withLength("[t1]\r\nfound=A\r\n[General]\r\nfound=B\r\n"), false, {}, true, kBodyLength},
      {"a trace header after a section line does not end it",
       withLength("[2]\r\n[t1]\r\nfound=A\r\n"), false, {{u"A", kPaths[1]}}, true, kBodyLength},
      {"empty lines anywhere", withLength("\r\n[2]\r\n\r\nfound=A\r\n\r\n"), false,
       {{u"A", kPaths[1]}}, true, kBodyLength},
      {"name with characters above 127", withLength("[1]\r\nfound=Tr\xe9j\x80n\r\n"), false,
       {{u"Tr\u00e9j\u20acn", kPaths[0]}}, true, kBodyLength},
      {"empty name", withLength("[3]\r\nfound=\r\n"), false, {{u"", kPaths[2]}}, true, kBodyLength},
      {"empty body", withLength(""), false, {}, true, 0},
      {"lines ended by a bare line feed",
       "HTTP/1.1 200 OK\nContent-Length: 24\n\n[2]\nfound=A\nfound=B\n[x]\n", false,
       {{u"A", kPaths[1]}, {u"B", kPaths[1]}}, true, 24},
      // The reply's framing: one length, said one way.
      {"header name in lower case, no blank after the colon",
       "HTTP/1.1 200 OK\r\ncontent-length:14\r\n\r\n[1]\r\nfound=A\r\n", false,
       {{u"A", kPaths[0]}}, true, 14},
      {"header name in mixed case, blanks around the value",
       "HTTP/1.1 200 OK\r\nCONTENT-Length: \t14 \t\r\n\r\n[1]\r\nfound=A\r\n", false,
       {{u"A", kPaths[0]}}, true, 14},
      {"the same Content-Length twice is one length",
       "HTTP/1.1 200 OK\r\nContent-Length: 14\r\ncontent-length: 014\r\n\r\n[1]\r\nfound=A\r\n",
       false, {{u"A", kPaths[0]}}, true, 14},
      {"two Content-Length values that differ (0, then the real one)",
       "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nContent-Length: 14\r\n\r\n[1]\r\nfound=A\r\n",
       false, {}, false, 0, kAmbiguous},
      {"two Content-Length values that differ in other letter case",
       "HTTP/1.1 200 OK\r\nContent-Length: 14\r\nCONTENT-LENGTH: 99\r\n\r\n[1]\r\nfound=A\r\n",
       false, {}, false, 14, kAmbiguous},
      {"negative Content-Length",
       "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n[2]\r\nfound=A\r\n", true, {}, false, -1,
       kAmbiguous},
      {"unparsable Content-Length",
       "HTTP/1.1 200 OK\r\nContent-Length: many\r\n\r\n[2]\r\nfound=A\r\n", true, {}, false,
       -1, kAmbiguous},
      {"Content-Length with a list of values",
       "HTTP/1.1 200 OK\r\nContent-Length: 14, 14\r\n\r\n[2]\r\nfound=A\r\n", true, {}, false,
       -1, kAmbiguous},
      {"Content-Length of 16 digits whose value is small is taken",
       "HTTP/1.1 200 OK\r\nContent-Length: 0000000000000014\r\n\r\n[2]\r\nfound=A\r\n", false,
       {{u"A", kPaths[1]}}, true, 14},
      {"Content-Length beyond 15 digits' worth",
       "HTTP/1.1 200 OK\r\nContent-Length: 1000000000000000\r\n\r\n[2]\r\nfound=A\r\n", true,
       {}, false, -1, kAmbiguous},
      {"chunked transfer encoding",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\ne\r\n[1]\r\nfound=A\r\n\r\n0\r\n\r\n",
       true, {}, false, -1, kAmbiguous},
      {"Content-Length zero completes at the end of the head",
       "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, {}, true, 0},
      {"bytes past the Content-Length belong to no reply",
       "HTTP/1.1 200 OK\r\nContent-Length: 14\r\n\r\n[1]\r\nfound=A\r\nfound=B\r\n", false,
       {{u"A", kPaths[0]}}, true, 14},
      {"a Content-Length that ends the body inside a name",
       "HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\n[1]\r\nfound=ABC\r\n", false, {}, false, 13,
       kNotLookup},
      {"the server closes before the Content-Length is reached",
       "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n[1]\r\nfound=A\r\nfound=Cut", true,
       {{u"A", kPaths[0]}}, false, 500},
      {"the server closes before the head has ended",
       "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n", true, {}, false, 5},
      // Without a Content-Length the close ends the body, which must end with a line.
      {"no Content-Length, the body ends with a whole line",
       "HTTP/1.1 200 OK\r\n\r\n[1]\r\nfound=A\r\nfound=Last\r\n", true,
       {{u"A", kPaths[0]}, {u"Last", kPaths[0]}}, true, -1},
      {"no Content-Length, the body is cut inside a line",
       "HTTP/1.1 200 OK\r\n\r\n[1]\r\nfound=A\r\nfound=Las", true, {{u"A", kPaths[0]}},
       false, -1},
      {"no Content-Length and no body", "HTTP/1.1 200 OK\r\n\r\n", true, {}, true, -1},
      // The status: only a 200 reply is read.
      {"a status other than 200: its body is not read",
       "HTTP/1.1 500 Broken\r\nContent-Length: 14\r\n\r\n[1]\r\nfound=A\r\n", false, {}, false,
       -1, kNotOk},
      {"a first line that is no HTTP status line",
       "ICY 200 OK\r\nContent-Length: 14\r\n\r\n[1]\r\nfound=A\r\n", false, {}, false, -1,
       kNotOk},
      // Bodies that are not a lookup reply. Names read before the fault stand.
      {"a captive portal's page", withLength(kPortalPage), false, {}, false, kBodyLength,
       kNotLookup},
      {"a captive portal's page without Content-Length",
       "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n" + kPortalPage, true, {}, false, -1,
       kNotLookup},
      {"a foreign line after a name",
       withLength("[1]\r\nfound=A\r\nok\r\nfound=B\r\n"), false, {{u"A", kPaths[0]}}, false,
       kBodyLength, kNotLookup},
      {"found= only at the start of a line, in this case",
       withLength("[1]\r\nfound=C\r\nFound=B\r\n found=A\r\n"), false, {{u"C", kPaths[0]}},
       false, kBodyLength, kNotLookup},
      {"a section line without its closing bracket",
       withLength("[1]\r\n[3\r\nfound=A\r\n"), false, {}, false, kBodyLength, kNotLookup},
      {"a head with text after its closing bracket",
       withLength("[1]junk\r\nfound=A\r\n"), false, {}, false, kBodyLength, kNotLookup},
      {"a carriage return inside a line",
       withLength("[1]\r\nfound=A\rB\r\nfound=C\r\n"), false, {}, false, kBodyLength, kNotLookup},
      {"found= names longer than 255 bytes are cut to 255",
       withLength("[1]\r\nfound=" + kLongName + "\r\n"), false,
       {{std::u16string(255, u'n'), kPaths[0]}}, true, kBodyLength},
      {"a section number of 16 characters is ignored",
       withLength("[2]\r\n[0000000000000001]\r\nfound=A\r\n[000000000000003]\r\nfound=B\r\n"),
       false, {{u"A", kPaths[1]}, {u"B", kPaths[2]}}, true, kBodyLength},
  };
}

// Each case is fed whole, then split in two at every byte from 1 to size − 1, then one byte at a
// time. In the split loop, ASSERT stops at the first bad split so that a broken case does not
// print hundreds of failures.
TEST(ReplyReader, RepliesInOnePieceInTwoAtEveryByteAndByteByByte) {
  for (const ReplyCase& c : replyCases()) {
    SCOPED_TRACE(c.what);
    const Outcome whole = feed(c.reply, {}, c.closed);
    EXPECT_EQ(whole.hits, c.hits);
    EXPECT_EQ(whole.complete, c.complete);
    EXPECT_EQ(whole.fault, c.fault);
    // For kBodyLength the expected length is everything after the head's first "\r\n\r\n", which
    // is what withLength wrote.
    const long long contentLength =
        c.contentLength == kBodyLength
            ? static_cast<long long>(c.reply.size() - c.reply.find("\r\n\r\n") - 4)
            : c.contentLength;
    EXPECT_EQ(whole.contentLength, contentLength);
    for (size_t split = 1; split < c.reply.size(); ++split) {
      SCOPED_TRACE("split at " + std::to_string(split));
      const Outcome parts = feed(c.reply, {split}, c.closed);
      ASSERT_EQ(parts.hits, c.hits);
      ASSERT_EQ(parts.complete, c.complete);
      ASSERT_EQ(parts.contentLength, contentLength);
      ASSERT_EQ(parts.fault, c.fault);
    }
    const Outcome bytes = feed(c.reply, std::vector<size_t>(c.reply.size(), 1), c.closed);
    EXPECT_EQ(bytes.hits, c.hits);
    EXPECT_EQ(bytes.complete, c.complete);
    EXPECT_EQ(bytes.fault, c.fault);
  }
}

// The 38 declared bytes come in three chunks: "[3]\r\nfound=Wo" (13), "rm.X\r\n" (6) and
// "found=Worm.Y\r\n[1]\r\n" (19). The reply completes on the last chunk, and the section chosen in
// the first chunk still applies to both names.
TEST(ReplyReader, SectionNumberHoldsAcrossChunksAndTheCursorFollowsLines) {
  std::vector<Hit> hits;
  ReplyReader reader(kPaths, [&](const std::u16string& name, const std::u16string& path) {
    hits.push_back({name, path});
  });
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 38\r\n\r\n";
  EXPECT_EQ(reader.append(head.data(), long(head.size())), ReplyReader::kIncomplete);
  ASSERT_TRUE(reader.headersDone());
  EXPECT_EQ(reader.bodyStart(), head.size());
  EXPECT_EQ(reader.cursor(), head.size());
  EXPECT_FALSE(reader.hasSection());

  const std::string first = "[3]\r\nfound=Wo";
  EXPECT_EQ(reader.append(first.data(), long(first.size())), ReplyReader::kIncomplete);
  EXPECT_TRUE(reader.hasSection());
  EXPECT_EQ(reader.currentSection(), 3);
  EXPECT_EQ(reader.cursor(), head.size() + 5);  // waits at the start of the cut line
  EXPECT_TRUE(hits.empty());

  const std::string second = "rm.X\r\n";
  EXPECT_EQ(reader.append(second.data(), long(second.size())), ReplyReader::kIncomplete);
  EXPECT_EQ(hits, (std::vector<Hit>{{u"Worm.X", kPaths[2]}}));

  const std::string third = "found=Worm.Y\r\n[1]\r\n";
  // 13 + 6 + 19 reaches the declared 38, so this chunk completes the reply. The trailing [1]
  // changes the section but names nothing.
  EXPECT_EQ(reader.append(third.data(), long(third.size())), ReplyReader::kComplete);
  EXPECT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[1], (Hit{u"Worm.Y", kPaths[2]}));
  EXPECT_EQ(reader.currentSection(), 1);
  EXPECT_EQ(reader.cursor(), reader.used());
  // Nothing counts once the reply is complete.
  EXPECT_EQ(reader.append("found=Z\r\n", 9), ReplyReader::kComplete);
  EXPECT_EQ(hits.size(), 2u);
}

TEST(ReplyReader, EmptyAndNegativeChunksChangeNothing) {
  // A null callback is enough, since no found= line is ever fed.
  ReplyReader reader(kPaths, nullptr);
  EXPECT_EQ(reader.append("x", 0), ReplyReader::kIncomplete);
  EXPECT_EQ(reader.append("x", -1), ReplyReader::kIncomplete);
  EXPECT_EQ(reader.used(), 0u);
  EXPECT_EQ(reader.capacity(), 0u);
}

// With no Content-Length, the body is one line that never ends, so the buffer only grows. The
// loop's bound assumes 17 blocks of 1 MiB pass the limit. Once the reader is full, further bytes
// are dropped and used() stays at kMaximumReply.
TEST(ReplyReader, StopsTakingBytesAtItsLimit) {
  ReplyReader reader(kPaths, nullptr);
  const std::string head = "HTTP/1.1 200 OK\r\n\r\n";
  reader.append(head.data(), long(head.size()));
  const std::string block(1 << 20, 'x');  // one long line without an end
  for (int i = 0; i < 17 && !reader.isFull(); ++i) {
    EXPECT_EQ(reader.append(block.data(), long(block.size())), ReplyReader::kIncomplete);
  }
  EXPECT_TRUE(reader.isFull());
  EXPECT_EQ(reader.used(), ReplyReader::kMaximumReply);
  EXPECT_LE(reader.capacity(), ReplyReader::kMaximumReply);
  EXPECT_EQ(reader.append(block.data(), 10), ReplyReader::kIncomplete);
  EXPECT_EQ(reader.used(), ReplyReader::kMaximumReply);
  // A cut reply is a broken one, even when it would have ended with the connection.
  EXPECT_EQ(reader.endOfStream(), ReplyReader::kIncomplete);
}

// A reply naming 200,000 different files' malware, read in 1024-byte blocks as the
// exchange reads it, into the scan's detection list: every name arrives as an entry of
// its own, and a later name differing only in A-Z case joins its first entry.
TEST(ReplyReader, TwoHundredThousandNamesAllArrive) {
  // The first half of the names comes under [1] and the second half under [3]. A final [2] repeats
  // name 0 in upper case.
  constexpr uint32_t kNames = 200000;
  std::string body = "[1]\r\n";
  for (uint32_t i = 0; i < kNames; ++i) {
    if (i == kNames / 2) body += "[3]\r\n";
    body += "found=Trojan.Many." + std::to_string(i) + "\r\n";
  }
  body += "[2]\r\nfound=TROJAN.MANY.0\r\n";
  const std::string reply = withLength(body);
  // Keeping the whole reply under the limit ensures the test measures how names are handled, not
  // the cut at the limit.
  ASSERT_LT(reply.size(), ReplyReader::kMaximumReply);

  ScanProgress progress;
  DetectionList detections(progress);
  ReplyReader reader(kPaths, [&](const std::u16string& name, const std::u16string& path) {
    detections.addFileHit(name, path);
  });
  int state = ReplyReader::kIncomplete;
  for (size_t offset = 0; offset < reply.size(); offset += 1024)
    state = reader.append(reply.data() + offset, long(std::min<size_t>(1024, reply.size() - offset)));
  EXPECT_EQ(state, ReplyReader::kComplete);

  EXPECT_EQ(detections.size(), kNames);
  // detectionCount counts entries, 200,000 of them. fileHitCount counts every found= line,
  // including the upper-case one that joined an existing entry.
  EXPECT_EQ(progress.counters.detectionCount.load(), kNames);
  EXPECT_EQ(progress.counters.fileHitCount.load(), kNames + 1);
  uint32_t index = 0;
  for (const Detection* d = detections.first(); d; d = d->next(), ++index) {
    if (d->name() != u"Trojan.Many." + decimalText(index)) {
      ADD_FAILURE() << "entry " << index << " is " << toUtf8(d->name());
      break;
    }
    // Names 0 to 99,999 were read under [1] and the rest under [3], the third path.
    const std::u16string& expectedPath = index < kNames / 2 ? kPaths[0] : kPaths[2];
    ASSERT_EQ(d->firstLocation()->text(), expectedPath) << index;
  }
  EXPECT_EQ(index, kNames);
  ASSERT_NE(detections.first(), nullptr);
  // TROJAN.MANY.0 added a second location, c:\two.exe, to the first entry instead of making a new
  // one.
  EXPECT_EQ(detections.first()->locationCount(), 2u);
  EXPECT_EQ(detections.first()->firstLocation()->next()->text(), kPaths[1]);
}

// The status line's code, kept for the exchange's outcome.
TEST(HttpStatusCode, ReadsTheThreeDigitsAfterTheVersion) {
  // Only "HTTP/" followed by a version, a blank and exactly three digits gives a code. A shorter
  // or longer number, a letter among the digits, lower-case "http" or another protocol all give 0.
  // The code may end the line.
  const struct {
    const char* line;
    int code;
  } cases[] = {
      {"HTTP/1.1 200 OK", 200},
      {"HTTP/1.0 503 Service Unavailable", 503},
      {"HTTP/1.1 404", 404},
      {"HTTP/1.1 20", 0},
      {"HTTP/1.1 2000 OK", 0},
      {"HTTP/1.1 2x0 OK", 0},
      {"http/1.1 200 OK", 0},
      {"ICY 200 OK", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(httpStatusCode(c.line), c.code) << c.line;

  // Known once the status line is whole, whatever the chunks.
  ReplyReader reader({}, nullptr);
  // These 11 bytes leave the status line unfinished, so no code is known yet.
  reader.append("HTTP/1.1 50", 11);
  EXPECT_EQ(reader.statusCode(), 0);
  // The 29 bytes finish the status line and the head. The 503 is then kept even though the reply
  // is not read.
  reader.append("3 Busy\r\nContent-Length: 0\r\n\r\n", 29);
  EXPECT_EQ(reader.statusCode(), 503);
}

}  // namespace
}  // namespace vorunda
