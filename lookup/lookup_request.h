// The lookup request: the text document that reports a scan to the update server, and
// the nine pieces of the POST that carries it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorunda {

// The general facts of a scan, the first block of the document.
struct LookupFacts {
  uint32_t startTick = 0;     // tick count when the scan thread started
  uint32_t finishTick = 0;    // tick count when the signatures were finished
  uint32_t osMajor = 0;
  uint32_t osMinor = 0;
  std::u16string localeTag;
  std::u16string refer;       // may be empty
  uint32_t sectionCount = 0;  // signature sections, "num="
  uint32_t traceHits = 0;     // objectsDetected after the trace checks, "traces="
};

// One location of one trace detection, in list order.
struct TraceSection {
  std::u16string name;
  std::u16string path;
};

struct LookupRequest {
  // The document as UTF-16LE bytes without a byte-order mark: the general block (every
  // line followed by an empty line), one section "[tK]" per trace location numbered from
  // 1, then `signatureText` as built, then CR LF. time= is the whole seconds between the
  // two ticks (unsigned difference, so a tick-count wrap in between still counts right).
  // Its size is the byte length that is posted and dumped.
  static std::string compose(const LookupFacts& facts, const std::vector<TraceSection>& traces,
                             std::u16string_view signatureText);
};

// The POST that carries `document` to `hostHeader`: nine pieces, each meant for one send
// call, in order: request line, Host, User-Agent, Content-Type, Content-Length (the
// document's length plus 148) with the blank line, the part head, the byte-order mark,
// the document, the closing boundary.
std::vector<std::string> lookupRequestPieces(std::string_view hostHeader, std::string_view document);

}  // namespace vorunda
