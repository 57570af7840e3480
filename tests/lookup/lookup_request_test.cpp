// The lookup document, the POST pieces around it, the section paths and the server
// address.
#include <gtest/gtest.h>

#include "lookup/lookup_request.h"
#include "lookup/scan_lookup_listener.h"
#include "utils/text.h"

namespace vorunda {
namespace {

// Writes each code unit as its low byte, then its high byte: UTF-16 little-endian without a byte
// order mark. For example, u"A" becomes "A\0". This lets the expected documents be written as text
// and compared with the bytes compose returns.
std::string utf16le(std::u16string_view text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes += char(unit & 0xff);
    bytes += char(unit >> 8);
  }
  return bytes;
}

const std::u16string kTwoSignatures =
    u"\r\n[1]\r\nsig1=\r\nsig2=aa\r\nsig3=\r\nsig8=bb\r\npath=c:\\windows\\a.dll\r\n"
    u"\r\n[2]\r\nsig1=cc\r\nsig2=dd\r\nsig3=ee\r\nsig8=ff\r\npath=c:\\b.exe\r\n";

TEST(LookupRequest, ComposesTheDocumentExactly) {
  struct Case {
    const char* what;
    LookupFacts facts;
    std::vector<TraceSection> traces;
    std::u16string signatures;
    std::u16string expected;
  };
  // time is (end − start) in milliseconds divided by 1000 and truncated: 17999 − 5000 = 12999
  // gives 12. In the wrapped case, 0x00010000 − 0xfffff000 modulo 2^32 is 69632, which gives 69.
  // os joins the two version fields with a dot. Every document ends with one extra "\r\n" after
  // the signature text.
  const Case cases[] = {
      {"trace and signature sections",
       {5000, 17999, 6, 1, u"de-DE", u"shop", 2, 3},
       {{u"Trojan.One", u"C:\\bad.exe"},
        {u"Trojan.One", u"HKLM\\Software\\Bad"},
        {u"Adware.Ünï", u"C:\\x.dll"}},
       kTwoSignatures,
       u"[General]\r\n\r\ntime=12\r\n\r\nos=6.1\r\n\r\nlangid=de-DE\r\n\r\nrefer=shop\r\n\r\n"
       u"num=2\r\n\r\ntraces=3\r\n\r\n"
       u"[t1]\r\nname=Trojan.One\r\npath=C:\\bad.exe\r\n\r\n"
       u"[t2]\r\nname=Trojan.One\r\npath=HKLM\\Software\\Bad\r\n\r\n"
       u"[t3]\r\nname=Adware.Ünï\r\npath=C:\\x.dll\r\n\r\n" +
           kTwoSignatures + u"\r\n"},
      {"empty refer",
       {0, 999, 5, 1, u"en-US", u"", 2, 0},
       {},
       kTwoSignatures,
       u"[General]\r\n\r\ntime=0\r\n\r\nos=5.1\r\n\r\nlangid=en-US\r\n\r\nrefer=\r\n\r\n"
       u"num=2\r\n\r\ntraces=0\r\n\r\n" +
           kTwoSignatures + u"\r\n"},
      {"no sections at all; the tick count wrapped during the scan",
       {0xfffff000u, 0x00010000u, 10, 0, u"fr-FR", u"r", 0, 0},
       {},
       u"",
       u"[General]\r\n\r\ntime=69\r\n\r\nos=10.0\r\n\r\nlangid=fr-FR\r\n\r\nrefer=r\r\n\r\n"
       u"num=0\r\n\r\ntraces=0\r\n\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LookupRequest::compose(c.facts, c.traces, c.signatures), utf16le(c.expected));
  }
}

// Content-Length 170 counts everything after the head's blank line: 126 for the part head, 2 for
// the byte order mark, 22 for the document (11 code units × 2) and 20 for the closing boundary.
TEST(LookupRequest, PiecesOfThePost) {
  const std::string document = utf16le(u"[General]\r\n");
  const auto pieces = lookupRequestPieces("updates.example:8080", document);
  const std::vector<std::string> expected = {
      "POST /nimora/lookup/ HTTP/1.1\r\n",
      "Host: updates.example:8080\r\n",
      "User-Agent: Quorvex\r\n",
      "Content-Type: multipart/form-data; boundary=123123123123\r\n",
      "Content-Length: 170\r\n\r\n",
      "--123123123123\r\nContent-Disposition: form-data; name=\"SignaturesFile\"; "
      "filename=\"Signatures.txt\"\r\nContent-Type: text/plain\r\n\r\n",
      "\xff\xfe",
      document,
      "\r\n--123123123123--\r\n",
  };
  EXPECT_EQ(pieces, expected);
  EXPECT_EQ(pieces[5].size(), 126u);
  EXPECT_EQ(pieces[8].size(), 20u);
  // The Content-Length counts exactly what follows the blank line.
  size_t body = 0;
  for (size_t i = 5; i < pieces.size(); ++i) body += pieces[i].size();
  EXPECT_EQ(body, 170u);
}

// A file reader that cannot open c:\locked.dll and serves every other path as its own bytes.
class SecondFileUnreadable final : public FileReader {
 public:
  // Each code unit of the path is cut to its low 8 bits, so different paths give different bytes.
  FileReadStatus readWholeFile(const std::u16string& path, FileBytes& bytes) override {
    if (path == u"c:\\locked.dll") return FileReadStatus::CannotOpen;
    bytes.size = path.size();
    bytes.data.reset(new uint8_t[bytes.size]);
    for (size_t i = 0; i < bytes.size; ++i) bytes.data[i] = uint8_t(path[i]);
    return FileReadStatus::Ok;
  }
};

// Only files that received a section are listed, in section order. The locked file drops out, so
// section [2] means c:\c.exe rather than the second path given.
TEST(LookupRequest, SectionPathsSkipTheFilesWithoutASection) {
  SecondFileUnreadable files;
  SignatureList signatures;
  ASSERT_EQ(signatures.build({u"c:\\a.dll", u"c:\\locked.dll", u"c:\\c.exe"}, files,
                             [](std::u16string_view) {}),
            2u);
  EXPECT_EQ(sectionPathsOf(signatures), (std::vector<std::u16string>{u"c:\\a.dll", u"c:\\c.exe"}));
}

// The file hit Virus.C is left out. "worm.a" differs from "Worm.A" only in case and joins that
// entry. Both of its paths therefore come under the first spelling, one section per location,
// entries in the order they were added.
TEST(LookupRequest, TraceSectionsComeFromTheTraceEntriesOnly) {
  ScanProgress progress;
  DetectionList detections(progress);
  detections.addTraceHit(u"Worm.A", RiskLevel::Medium, u"c:\\a");
  detections.addTraceHit(u"Worm.B", RiskLevel::Medium, u"HKCU\\b");
  detections.addTraceHit(u"worm.a", RiskLevel::Medium, u"c:\\a2");
  detections.addFileHit(u"Virus.C", u"c:\\c.dll");
  const auto sections = traceSectionsOf(detections, 2);
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0].name, u"Worm.A");
  EXPECT_EQ(sections[0].path, u"c:\\a");
  EXPECT_EQ(sections[1].name, u"Worm.A");
  EXPECT_EQ(sections[1].path, u"c:\\a2");
  EXPECT_EQ(sections[2].name, u"Worm.B");
  EXPECT_EQ(sections[2].path, u"HKCU\\b");
}

}  // namespace
}  // namespace vorunda
