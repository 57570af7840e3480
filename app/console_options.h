// The console scanner's command line: the program's own switches (-l=, -d, -u=) plus
// --retries, --json, --per-trace and --help.
#pragma once

#include <string>
#include <vector>

namespace vorunda {

struct ConsoleOptions {
  // The arguments that are the program's own switches, joined by blanks, for the same
  // grammar the windowed program reads.
  std::string programLine;
  int retries = 2;        // further attempts after a failed connection
  std::string jsonPath;   // UTF-8; empty: no JSON report
  bool perTrace = false;  // test every trace by its own open instead of listing first
};

enum class ConsoleParse { Run, Help, WrongUsage };

// Reads the arguments after the program name. On WrongUsage, `error` says what was wrong.
ConsoleParse parseConsoleArguments(const std::vector<std::string>& arguments,
                                   ConsoleOptions& options, std::string& error);

// The --help text.
const char* consoleUsage();

}  // namespace vorunda
