// Fuzz target: the lookup body parser over arbitrary bytes, once as the whole multipart
// body and once as the part's content, and the reply composed from what it accepted.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "server/lookup_document.h"
#include "server/lookup_reply.h"

using namespace vorunda::server;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  LookupLimits limits;
  limits.maxSignatureSections = 64;
  limits.maxTraceSections = 64;
  LookupDocument doc;
  if (parseLookupBody("multipart/form-data; boundary=123123123123", input, limits, doc).status ==
      LookupParseStatus::Ok) {
    std::vector<SectionMatch> matches;
    for (const SignatureSection& s : doc.sections)
      matches.push_back({s.number, {std::string(s.digest(DigestKind::Sig2)), std::string(s.digest(DigestKind::Sig1))}});
    std::string reply;
    composeLookupReply(matches, reply);
  }
  parseLookupDocument(input, limits, doc);
  return 0;
}
