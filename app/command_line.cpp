// The command-line scanner.
#include "app/command_line.h"

#include "utils/text.h"

namespace vorunda {
namespace {

bool isSwitchPrefix(char c) { return c == '-' || c == '\\'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

uint16_t languageOf(const std::string& tag) {
  if (tag == "de-de") return 0x0407;
  if (tag == "fr-fr") return 0x040C;
  if (tag == "en-us") return 0x0409;
  return 0;
}

}  // namespace

CommandLine parseCommandLine(std::string_view line) {
  CommandLine result;
  const size_t n = line.size();
  size_t i = 0;
  while (i < n) {
    if (!isSwitchPrefix(line[i])) {
      ++i;
      continue;
    }
    const size_t next = i + 1;
    const bool letterL = next < n && (line[next] == 'l' || line[next] == 'L');
    const bool letterU = next < n && (line[next] == 'u' || line[next] == 'U');
    const bool valueFollows = next + 2 < n && line[next + 1] == '=';

    if (letterL && valueFollows) {
      // Language: the value is the switch's own argument, so it ends at a blank (or the
      // end of the line) and never reaches into the next switch; of a longer value only
      // the first five characters count. A value that is no known tag changes nothing.
      size_t start = next + 2;
      size_t end = start;
      while (end < n && end - start < 5 && !isBlank(line[end])) ++end;
      std::string tag;
      for (size_t k = start; k < end; ++k) tag.push_back(asciiLower(line[k]));
      if (uint16_t id = languageOf(tag)) result.langId = id;
      i = end;
      continue;
    }
    if (letterU && next + 1 < n && line[next + 1] == '=') {
      // Update server: the value runs to the next blank and is consumed whole, so a
      // backslash or dash inside it starts no switch.
      size_t start = next + 2;
      size_t end = start;
      while (end < n && !isBlank(line[end])) ++end;
      if (end > start) result.serverOverride.assign(line.substr(start, end - start));
      i = end;
      continue;
    }
    size_t examined = letterL ? next + 1 : next;
    if (examined < n && (line[examined] == 'd' || line[examined] == 'D')) result.debugDump = true;
    i = examined + 1;
  }
  return result;
}

}  // namespace vorunda
