// Composition of the lookup reply body.
#include "server/lookup_reply.h"

#include "server/web_text.h"

namespace vorunda::server {

// Builds the reply section by section. Each section's lines are collected first, so its "[n]"
// header appears only when at least one name survives. Names that are not printable UTF-8, that
// fail conversion or that convert to nothing are dropped. The conversion buffer is reused for
// every name.
size_t composeLookupReply(const std::vector<SectionMatch>& matches, std::string& body) {
  body.clear();
  size_t found = 0;
  std::string ansi;
  for (const SectionMatch& match : matches) {
    std::string lines;
    for (const std::string& name : match.names) {
      if (!isPrintableUtf8(name) || !utf8ToWindows1252(name, ansi) || ansi.empty()) continue;
      if (ansi.size() > 255) ansi.resize(255);
      lines += "found=" + ansi + "\r\n";
      ++found;
    }
    if (!lines.empty()) body += "[" + std::to_string(match.number) + "]\r\n" + lines;
  }
  return found;
}

}  // namespace vorunda::server
