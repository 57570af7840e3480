// The lookup request as the update server receives it: the multipart/form-data body with
// its one "SignaturesFile" part, a byte-order mark and the UTF-16LE document of the
// general block, the trace sections and the numbered signature sections.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorunda::server {

enum class DigestKind : uint8_t { Sig1 = 1, Sig2 = 2, Sig3 = 3, Sig8 = 8 };

// The four digests of one module file as lower-case hexadecimal text, kept in place
// (a lookup carries hundreds of them). sig1 and sig3 are absent for a file without a
// usable first section.
struct SignatureSection {
  uint32_t number = 0;  // 1, 2, ... in document order
  bool hasRegion = false;
  char sig1[32] = {}, sig2[32] = {}, sig3[32] = {};
  char sig8[40] = {};

  // The digest's text; empty for sig1 and sig3 without a region.
  std::string_view digest(DigestKind kind) const;
};

// A section from digest texts, for tools and tests. False when a digest is not lower-case
// hexadecimal of its length, or only one of sig1 and sig3 is empty.
bool makeSignatureSection(uint32_t number, std::string_view sig1, std::string_view sig2, std::string_view sig3,
                          std::string_view sig8, SignatureSection& section);

// The general block: what the maker's statistics keep of a lookup (never the paths).
struct LookupSummary {
  uint64_t scanSeconds = 0;  // time=
  std::string os;            // os=, UTF-8
  std::string langid;        // langid=, UTF-8
  std::string refer;         // refer=, UTF-8
  uint32_t num = 0;          // num=, equal to the number of signature sections
  uint32_t traces = 0;       // traces=
  uint32_t traceSections = 0;
};

struct LookupDocument {
  LookupSummary summary;
  std::vector<SignatureSection> sections;
};

struct LookupLimits {
  size_t maxSignatureSections = 20000;
  size_t maxTraceSections = 20000;
  size_t maxLineUnits = 4096;   // UTF-16 units of one line of the document
  size_t maxValueUnits = 259;   // os, langid, refer: the program's 260-unit fields
};

enum class LookupParseStatus {
  Ok,
  NotMultipart,  // the body is no multipart/form-data with a usable boundary
  NoPart,        // no "SignaturesFile" part
  Truncated,     // the body ends inside a part or before its closing delimiter
  Malformed,     // the part or the document breaks the format
  TooLarge,      // more sections or longer lines than the limits allow
};

struct LookupParseResult {
  LookupParseStatus status = LookupParseStatus::Ok;
  std::string reason;  // short, for the 4xx reply; names the document line where it can
};

// Extracts the boundary parameter of a multipart/form-data Content-Type value. Returns
// false when the type is another one or has no usable boundary (1 to 70 characters).
bool multipartBoundary(std::string_view contentType, std::string& boundary);

// Finds the content of the part named `partName` in a multipart body. Returns Ok with
// `content` viewing into `body`, or NoPart, Truncated or Malformed.
LookupParseResult findMultipartPart(std::string_view body, std::string_view boundary,
                                    std::string_view partName, std::string_view& content);

// Parses the "SignaturesFile" content: byte-order mark 0xFF 0xFE, then an even number of
// bytes of UTF-16LE text. Fills `doc` only as far as parsing got; the caller uses it only
// on Ok.
LookupParseResult parseLookupDocument(std::string_view content, const LookupLimits& limits,
                                      LookupDocument& doc);

// The whole request body: boundary from the Content-Type value, the part, the document.
LookupParseResult parseLookupBody(std::string_view contentType, std::string_view body,
                                  const LookupLimits& limits, LookupDocument& doc);

}  // namespace vorunda::server
