// The command-line grammar: language switch (-l=xx-yy), debug-dump switch (-d) and the
// update-server switch (-u=HOST[:PORT]); "-" and backslash both start a switch.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorunda {

struct CommandLine {
  uint16_t langId = 0;        // 0 when no language switch matched; else the last match
  bool debugDump = false;
  std::string serverOverride;  // the last -u= value, empty when none was given
};

// Scans the 8-bit command line (without the program name) one character at a time.
// Everything that is not part of a recognised switch is skipped; nothing is an error.
// A switch's value ends at the next blank, so no value reaches into the next switch; the
// language value also ends after five characters.
CommandLine parseCommandLine(std::string_view commandLine);

}  // namespace vorunda
