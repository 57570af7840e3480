// The lookup body parser: multipart framing, the document's blocks, and every way a
// request can be malformed, each named by the reason it gives.
#include <gtest/gtest.h>

#include "server/lookup_document.h"
#include "server_test_support.h"

namespace vorunda::server {
namespace {

using testing::FileDigests;
using testing::lookupBody;
using testing::lookupDocument;
using testing::utf16le;

// Content type for the bodies built by lookupBody; parseLookupBody finds the part's delimiters
// from its boundary parameter.
const char* kType = "multipart/form-data; boundary=123123123123";

FileDigests file(int seed, bool region = true) {
  // Fields go in sig1, sig2, sig3, sig8, path order, as the first test compares them. Without
  // region, sig1 and sig3 are both empty, which the parser allows only for the two together.
  return {region ? testing::fakeDigest(seed, 32) : "", testing::fakeDigest(seed + 1000, 32),
          region ? testing::fakeDigest(seed + 2000, 32) : "", testing::fakeDigest(seed + 3000, 40),
          "c:\\windows\\system32\\file" + std::to_string(seed) + ".dll"};
}

TEST(LookupDocument, ParsesTheGeneralBlockTracesAndSignatureSections) {
  // file(2, false) makes section 2 the one whose sig1 and sig3 must come back empty.
  const std::vector<FileDigests> files = {file(1), file(2, false), file(3)};
  // Two trace hits under one name give traces=2 and two trace sections. The referrer holds a
  // non-ASCII character that must come back as UTF-8.
  const std::string body = lookupBody(lookupDocument(
      files, {{"Toolbar", "c:\\program files\\toolbar"}, {"Toolbar", "HKLM\\Software\\Toolbar"}}, "vörunda"));
  LookupDocument doc;
  const LookupParseResult r = parseLookupBody(kType, body, LookupLimits{}, doc);
  ASSERT_EQ(r.status, LookupParseStatus::Ok) << r.reason;
  EXPECT_EQ(doc.summary.scanSeconds, 12u);
  EXPECT_EQ(doc.summary.os, "6.1");
  EXPECT_EQ(doc.summary.langid, "en-us");
  EXPECT_EQ(doc.summary.refer, "vörunda");
  EXPECT_EQ(doc.summary.num, 3u);
  EXPECT_EQ(doc.summary.traces, 2u);
  EXPECT_EQ(doc.summary.traceSections, 2u);
  ASSERT_EQ(doc.sections.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(doc.sections[i].number, i + 1);
    EXPECT_EQ(doc.sections[i].digest(DigestKind::Sig1), files[i].sig1);
    EXPECT_EQ(doc.sections[i].digest(DigestKind::Sig2), files[i].sig2);
    EXPECT_EQ(doc.sections[i].digest(DigestKind::Sig3), files[i].sig3);
    EXPECT_EQ(doc.sections[i].digest(DigestKind::Sig8), files[i].sig8);
  }
}

TEST(LookupDocument, AcceptsAnEmptyScanAndSurrogatePairs) {
  // No trace hits, no readable files: num=0, traces=0, no sections.
  LookupDocument doc;
  auto r = parseLookupBody(kType, lookupBody(lookupDocument({})), LookupLimits{}, doc);
  ASSERT_EQ(r.status, LookupParseStatus::Ok) << r.reason;
  EXPECT_TRUE(doc.sections.empty());

  // A referrer with a character outside the Basic Multilingual Plane (U+1F600) and a
  // lone surrogate, which becomes U+FFFD.
  std::string document = lookupDocument({}, {}, "X");
  // x is "refer=X" in UTF-16LE, so at points to its last two bytes, the X unit. That single unit
  // is replaced by the six bytes, three units, described above.
  const std::string x = utf16le("refer=X");
  const size_t at = document.find(x) + x.size() - 2;
  document.replace(at, 2, std::string("\x3D\xD8\x00\xDE\x00\xD8", 6));
  r = parseLookupBody(kType, lookupBody(document), LookupLimits{}, doc);
  ASSERT_EQ(r.status, LookupParseStatus::Ok) << r.reason;
  EXPECT_EQ(doc.summary.refer, "\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

struct DocumentCase {
  const char* name;
  // Converted with utf16le and preceded by the FF FE mark below; reason need only be part of the
  // result's reason.
  std::string document;  // UTF-8 text, converted to UTF-16LE unless raw
  LookupParseStatus status;
  const char* reason;  // part of the reason text
};

std::string general(int num) {
  return "[General]\r\ntime=1\r\nos=6.1\r\nlangid=en-us\r\nrefer=\r\nnum=" + std::to_string(num) + "\r\ntraces=0\r\n";
}
// A signature section of six lines; an empty argument gives an empty value.
std::string section(const std::string& number, const std::string& sig1, const std::string& sig2,
                    const std::string& sig3, const std::string& sig8) {
  return "[" + number + "]\r\nsig1=" + sig1 + "\r\nsig2=" + sig2 + "\r\nsig3=" + sig3 + "\r\nsig8=" + sig8 +
         "\r\npath=c:\\a.dll\r\n";
}
const std::string md5 = testing::fakeDigest(7, 32);
const std::string sha = testing::fakeDigest(8, 40);

TEST(LookupDocument, RejectsMalformedDocumentsWithAReason) {
  // Section numbers must run 1, 2, 3 with no gap or repeat. "01" and "-1" are not taken as section
  // numbers at all, so they give "unknown section" rather than "out of order". Digests must be
  // lower-case hex of exact length, and only an over-long line gives TooLarge rather than
  // Malformed.
  const DocumentCase cases[] = {
      {"no general block", section("1", md5, md5, md5, sha), LookupParseStatus::Malformed, "[General]"},
      {"general twice", general(0) + general(0), LookupParseStatus::Malformed, "[General]"},
      {"section 2 without 1", general(1) + section("2", md5, md5, md5, sha), LookupParseStatus::Malformed,
       "out of order"},
      {"section 0", general(1) + section("0", md5, md5, md5, sha), LookupParseStatus::Malformed, "out of order"},
      {"leading zero", general(1) + section("01", md5, md5, md5, sha), LookupParseStatus::Malformed, "unknown section"},
      {"repeated section", general(2) + section("1", md5, md5, md5, sha) + section("1", md5, md5, md5, sha),
       LookupParseStatus::Malformed, "out of order"},
      {"negative section", general(1) + section("-1", md5, md5, md5, sha), LookupParseStatus::Malformed,
       "unknown section"},
      {"unknown section", general(0) + "[Extra]\r\n", LookupParseStatus::Malformed, "unknown section"},
      {"trace out of order", general(0) + "[t2]\r\nname=a\r\npath=b\r\n", LookupParseStatus::Malformed, "out of order"},
      {"trace after signatures", general(1) + section("1", md5, md5, md5, sha) + "[t1]\r\n",
       LookupParseStatus::Malformed, "trace section after"},
      {"upper-case digest", general(1) + section("1", md5, "ABCDEF0123456789ABCDEF0123456789", md5, sha),
       LookupParseStatus::Malformed, "sig2 is not 32"},
      {"short digest", general(1) + section("1", md5, md5.substr(1), md5, sha), LookupParseStatus::Malformed,
       "sig2 is not 32"},
      {"md5 where sha-1 belongs", general(1) + section("1", md5, md5, md5, md5), LookupParseStatus::Malformed,
       "sig8 is not 40"},
      {"non-hex digest", general(1) + section("1", "g" + md5.substr(1), md5, md5, sha), LookupParseStatus::Malformed,
       "sig1 is not 32"},
      {"sig1 without sig3", general(1) + section("1", md5, md5, "", sha), LookupParseStatus::Malformed,
       "must both be present or both empty"},
      {"empty sig2", general(1) + section("1", "", "", "", sha), LookupParseStatus::Malformed, "sig2 is not 32"},
      {"missing sig8", general(1) + "[1]\r\nsig1=\r\nsig2=" + md5 + "\r\nsig3=\r\n", LookupParseStatus::Malformed,
       "sig2 and sig8 are required"},
      {"digest twice", general(1) + section("1", md5, md5, md5, sha) + "sig2=" + md5 + "\r\n",
       LookupParseStatus::Malformed, "given twice"},
      {"num does not match", general(2) + section("1", md5, md5, md5, sha), LookupParseStatus::Malformed,
       "num=2 but 1 sections"},
      {"num missing", "[General]\r\ntime=1\r\n", LookupParseStatus::Malformed, "num= missing"},
      {"num not a number", "[General]\r\nnum=x\r\n", LookupParseStatus::Malformed, "bad num"},
      {"line without equals", general(0) + "garbage\r\n", LookupParseStatus::Malformed, "line 8: expected key=value"},
      {"refer too long", "[General]\r\nrefer=" + std::string(260, 'r') + "\r\nnum=0\r\n", LookupParseStatus::Malformed,
       "refer too long"},
      {"unclosed header", general(0) + "[1\r\n", LookupParseStatus::Malformed, "bad section header"},
      {"line too long", general(0) + "x=" + std::string(5000, 'y') + "\r\n", LookupParseStatus::TooLarge,
       "line too long"},
  };
  for (const DocumentCase& c : cases) {
    LookupDocument doc;
    // Every case is parsed as a bare document, not a multipart body: the FF FE mark followed by
    // UTF-16LE text.
    const LookupParseResult r = parseLookupDocument(std::string("\xFF\xFE") + utf16le(c.document), LookupLimits{}, doc);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.reason;
    EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.name << ": " << r.reason;
  }
}

TEST(LookupDocument, ChecksEveryUnitOfEveryDigest) {
  // One unit of sig2 (32 units) or sig8 (40 units) replaced, at every position: units just
  // outside the hexadecimal ranges, upper case, and units whose high byte is not 0.
  const char16_t bad[] = {u'/', u':', u'`', u'g', u'A', u'F', u'G', u'\u0161', u'\u0130', u'\u0661', u'\uFF10', 0};
  const std::string valid = std::string("\xFF\xFE") + utf16le(general(1) + section("1", md5, md5, md5, sha));
  LookupDocument doc;
  ASSERT_EQ(parseLookupDocument(valid, LookupLimits{}, doc).status, LookupParseStatus::Ok);
  for (const char* key : {"sig2=", "sig8="}) {
    // utf16le(key) is five units, ten bytes, so at is the first byte of the digest. Unit p has its
    // low byte at at + 2p and its high byte just after. The document has a single section, so the
    // first find is the only one.
    const size_t at = valid.find(utf16le(key)) + 10;
    const size_t length = std::string(key) == "sig8=" ? 40 : 32;
    for (size_t p = 0; p < length; ++p) {
      for (char16_t unit : bad) {
        std::string document = valid;
        document[at + 2 * p] = static_cast<char>(unit & 0xFF);
        document[at + 2 * p + 1] = static_cast<char>(unit >> 8);
        EXPECT_EQ(parseLookupDocument(document, LookupLimits{}, doc).status, LookupParseStatus::Malformed)
            << key << " position " << p << " unit " << unsigned(unit);
      }
      // A digit replaces only the low byte, and the high byte stays 0 from the valid document. The
      // parsed digest must hold that digit at p, so each unit keeps both its place and its value.
      for (char digit : std::string("0123456789abcdef")) {
        std::string document = valid;
        document[at + 2 * p] = digit;
        ASSERT_EQ(parseLookupDocument(document, LookupLimits{}, doc).status, LookupParseStatus::Ok)
            << key << " position " << p << " digit " << digit;
        EXPECT_EQ(doc.sections[0].digest(length == 40 ? DigestKind::Sig8 : DigestKind::Sig2)[p], digit);
      }
    }
  }
}

TEST(LookupDocument, RejectsBadEncodingAndTooManySections) {
  LookupDocument doc;
  const std::string good = std::string("\xFF\xFE") + utf16le(general(0));
  EXPECT_EQ(parseLookupDocument(good, LookupLimits{}, doc).status, LookupParseStatus::Ok);
  // One byte more than good leaves half a UTF-16 unit at the end.
  EXPECT_EQ(parseLookupDocument(good + "x", LookupLimits{}, doc).reason, "document has an odd number of bytes");
  // The document is refused without the FF FE mark, and FE FF alone, the big-endian mark, is
  // refused too.
  EXPECT_EQ(parseLookupDocument(good.substr(2), LookupLimits{}, doc).status, LookupParseStatus::Malformed);
  EXPECT_EQ(parseLookupDocument("\xFE\xFF", LookupLimits{}, doc).status, LookupParseStatus::Malformed);

  LookupLimits limits;
  // With a limit of two sections, two are accepted and a third gives TooLarge rather than
  // Malformed.
  limits.maxSignatureSections = 2;
  std::vector<FileDigests> files = {file(1), file(2)};
  EXPECT_EQ(parseLookupBody(kType, lookupBody(lookupDocument(files)), limits, doc).status, LookupParseStatus::Ok);
  files.push_back(file(3));
  const LookupParseResult r = parseLookupBody(kType, lookupBody(lookupDocument(files)), limits, doc);
  EXPECT_EQ(r.status, LookupParseStatus::TooLarge);
  EXPECT_NE(r.reason.find("too many sections"), std::string::npos);
}

TEST(LookupDocument, FindsThePartInMultipartBodies) {
  // The FF FE mark and the UTF-16LE document of one file, so each Ok case must yield one section.
  const std::string content = std::string("\xFF\xFE") + lookupDocument({file(1)});
  const std::string other = "--B\r\nContent-Disposition: form-data; name=\"Other\"\r\n\r\nxyz\r\n";
  // The part head uses a lower-case header name and an unquoted name value, and the part must
  // still be found.
  const std::string part = "--B\r\ncontent-disposition: form-data; name=SignaturesFile\r\n\r\n" + content + "\r\n";
  // Statuses tell failures apart. NotMultipart is for a type that is not multipart/form-data or
  // has no usable boundary, and Truncated is for a body ending inside the framing. Malformed is
  // for a body with no delimiter or a head line without a colon, and NoPart is for a body whose
  // parts all have other names. The type matches in any case, the boundary may be quoted, a
  // preamble is skipped, and the closing "--B--" needs no CR LF after it.
  struct Case {
    const char* name;
    std::string type;
    std::string body;
    LookupParseStatus status;
  } cases[] = {
      {"part after another", "multipart/form-data; boundary=B", other + part + "--B--\r\n", LookupParseStatus::Ok},
      {"quoted boundary, preamble", "Multipart/Form-Data; boundary=\"B\"", "preamble\r\n" + part + "--B--",
       LookupParseStatus::Ok},
      {"no such part", "multipart/form-data; boundary=B", other + "--B--\r\n", LookupParseStatus::NoPart},
      {"not multipart", "text/plain", part, LookupParseStatus::NotMultipart},
      {"no boundary", "multipart/form-data", part, LookupParseStatus::NotMultipart},
      {"empty boundary", "multipart/form-data; boundary=", part, LookupParseStatus::NotMultipart},
      {"no closing delimiter", "multipart/form-data; boundary=B", part.substr(0, part.size() - 10),
       LookupParseStatus::Truncated},
      {"ends after delimiter", "multipart/form-data; boundary=B", "--B", LookupParseStatus::Truncated},
      {"part head not ended", "multipart/form-data; boundary=B", "--B\r\nContent-Disposition: form-data",
       LookupParseStatus::Truncated},
      {"no delimiter at all", "multipart/form-data; boundary=B", content, LookupParseStatus::Malformed},
      {"head line without colon", "multipart/form-data; boundary=B", "--B\r\nbroken\r\n\r\nx\r\n--B--",
       LookupParseStatus::Malformed},
  };
  // The "no closing delimiter" case drops the last 10 bytes of part: its CR LF and the final 8
  // bytes of content.
  for (const Case& c : cases) {
    LookupDocument doc;
    const LookupParseResult r = parseLookupBody(c.type, c.body, LookupLimits{}, doc);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.reason;
    // doc is checked only after Ok; after a failure its contents are not relied on.
    if (c.status == LookupParseStatus::Ok) {
      EXPECT_EQ(doc.sections.size(), 1u) << c.name;
    }
  }
}

}  // namespace
}  // namespace vorunda::server
