// The command-line grammar, case by case.
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace vorunda {
namespace {

struct Case {
  const char* line;
  uint16_t langId;  // 0: no language switch matched
  bool debugDump;
  const char* server;
};

const Case kCases[] = {
    {"", 0, false, ""},
    {"-l=de-de", 0x0407, false, ""},
    {"-l=fr-fr", 0x040C, false, ""},
    {"-l=en-us", 0x0409, false, ""},
    {"\\l=de-de", 0x0407, false, ""},
    {"/l=de-de", 0, true, ""},             // a slash starts no switch, but "-d" inside does
    {"/l=fr-fr", 0, false, ""},
    {"-L=DE-DE", 0x0407, false, ""},       // copied text is lower-cased
    {"-l=de", 0, false, ""},               // only whole five-character tags match
    {"-l=de-debug", 0x0407, false, ""},    // only the first five characters count
    {"-l=de-ded", 0x0407, false, ""},      // scanning resumes after the copy: no dump
    {"-l=", 0, false, ""},                 // nothing after "=": examined char is "="
    {"-l=x", 0, false, ""},
    {"-d", 0, true, ""},
    {"-D", 0, true, ""},
    {"-ld", 0, true, ""},
    {"-LD", 0, true, ""},
    {"-l", 0, false, ""},
    {"-", 0, false, ""},
    {"\\", 0, false, ""},
    {"--d", 0, false, ""},                 // the second dash is the examined character
    {"-x -d", 0, true, ""},
    {"C:\\data\\file.txt", 0, true, ""},   // a backslash followed by d in a path
    {"C:\\Data", 0, true, ""},
    {"C:\\temp", 0, false, ""},
    {"-l=de-de -l=fr-fr", 0x040C, false, ""},     // the last match wins
    {"-l=fr-fr -l=xx-xx", 0x040C, false, ""},     // a later non-match changes nothing
    {"-l=de -d", 0, true, ""},             // the value ends at the blank; -d is a switch
    {"-l=de-de -d", 0x0407, true, ""},
    {"abc-dxyz", 0, true, ""},             // switches may stand anywhere
    {"-u=127.0.0.1:8080", 0, false, "127.0.0.1:8080"},
    {"\\u=updates.example", 0, false, "updates.example"},
    {"-U=host", 0, false, "host"},
    {"-u=host\\dir -d", 0, true, "host\\dir"},   // the value is consumed whole
    {"-u=a-l=fr-fr", 0, false, "a-l=fr-fr"},
    {"-u=first -u=second", 0, false, "second"},
    {"-u= -d", 0, true, ""},               // an empty value sets nothing
    {"-u", 0, false, ""},
    {"-ud", 0, false, ""},                 // "u" is the examined character
    {"-l=de-de\t-u=h:1\t-ld", 0x0407, true, "h:1"},
    // The language value is the switch's own argument: it stops at a blank, so a short,
    // empty or unknown value never swallows the switch after it.
    {"-l=de -u=127.0.0.1:8080", 0, false, "127.0.0.1:8080"},
    {"-l= -u=127.0.0.1:8080", 0, false, "127.0.0.1:8080"},
    {"-l=x -u=h:1", 0, false, "h:1"},
    {"-l=xx-xx -u=h:1", 0, false, "h:1"},
    {"-l=fr -u=h:1 -d", 0, true, "h:1"},
    {"-l=de-de -u=h:1", 0x0407, false, "h:1"},
    {"-l=de-debug -u=h:1", 0x0407, false, "h:1"},
    {"-l=\t-u=h:1", 0, false, "h:1"},
    {"-u=h:1 -l=de", 0, false, "h:1"},
    {"-l=fr-fr -l=de -u=h:1", 0x040C, false, "h:1"},  // an unknown tag keeps the last match
    {"-l=  -l=de-de", 0x0407, false, ""},
    {"-l=de\\d", 0, false, ""},           // within five characters a backslash is value
    {"-l=d -d", 0, true, ""},
};

TEST(CommandLine, GrammarTable) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    CommandLine parsed = parseCommandLine(c.line);
    EXPECT_EQ(parsed.langId, c.langId);
    EXPECT_EQ(parsed.debugDump, c.debugDump);
    EXPECT_EQ(parsed.serverOverride, c.server);
  }
}

TEST(CommandLine, SwitchAtTheVeryEndReadsNothingPastIt) {
  // The language copy stops at the end of the text rather than reading beyond it.
  std::string line = "-l=fr-f";
  EXPECT_EQ(parseCommandLine(std::string_view(line.data(), 6)).langId, 0);
  EXPECT_EQ(parseCommandLine("-l=fr-fr").langId, 0x040C);
}

}  // namespace
}  // namespace vorunda
