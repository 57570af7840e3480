// Parsing the console scanner's arguments.
#include "app/console_options.h"

#include "utils/decimal.h"

namespace vorunda {
namespace {

// Upper bound for --retries: wholeDecimalAtMost refuses anything larger, so "1001" gets the "0 to
// 1000" message.
constexpr unsigned kMaxRetries = 1000;

// Splits "--name=value" or takes the value from the next argument.
bool takeValue(const std::vector<std::string>& arguments, size_t& index, const std::string& name,
               std::string& value) {
  // Two spellings: "--retries=5" has '=' right after the name and yields "5"; the size check keeps
  // argument[name.size()] in range. "--retries=" yields an empty value, which the callers refuse.
  const std::string& argument = arguments[index];
  if (argument.size() > name.size() && argument[name.size()] == '=') {
    value = argument.substr(name.size() + 1);
    return true;
  }
  // With "--retries" as the last argument there is no value to take. Otherwise index is advanced
  // so the caller's loop skips the value it consumed.
  if (index + 1 >= arguments.size()) return false;
  value = arguments[++index];
  return true;
}

// Only the bare name or the name plus '=' matches, so "--retriesX" falls through and is refused
// later as an unknown "--" option.
bool startsWithOption(const std::string& argument, const std::string& name) {
  return argument == name || argument.rfind(name + "=", 0) == 0;
}

// ASCII letters only; every other byte is returned unchanged.
char lowered(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// Checks one of the program's own switches (-l=, -d, -u=, a backslash for the dash).
// The windowed program skips what it does not understand; the console scanner says so
// instead, since a switch it ignored would change what the scan asks or where.
bool programSwitchProblem(const std::string& argument, std::string& error) {
  // A one-character argument, or one starting with neither '-' nor '\\', gets letter '\0' and ends
  // as "unknown option".
  const bool prefixed = argument.size() >= 2 && (argument[0] == '-' || argument[0] == '\\');
  const char letter = prefixed ? lowered(argument[1]) : '\0';
  // Only exactly "-d" or "\\d" passes; "-dx" is unknown.
  if (letter == 'd' && argument.size() == 2) return false;
  if (letter == 'u') {
    // "-u=HOST" needs at least one character after '='. "-u=" gets the first message, and "-u" or
    // "-uhost" gets the second.
    if (argument.size() > 3 && argument[2] == '=') return false;
    error = argument.size() == 3 && argument[2] == '='
                ? "-u= needs a server: -u=HOST[:PORT]"
                : "-u takes its server after an equals sign: -u=HOST[:PORT], not \"" + argument + "\"";
    return true;
  }
  if (letter == 'l' && argument.size() > 2 && argument[2] == '=') {
    std::string tag;
    // Unlike parseCommandLine, which keeps only five characters, the whole value is compared here.
    // So "-l=DE-DE" passes but "-l=de-dex" is refused.
    for (size_t i = 3; i < argument.size(); ++i) tag.push_back(lowered(argument[i]));
    if (tag == "en-us" || tag == "de-de" || tag == "fr-fr") return false;
    error = "unknown language \"" + argument.substr(3) + "\" (en-us, de-de or fr-fr)";
    return true;
  }
  error = "unknown option " + argument;
  return true;
}

}  // namespace

ConsoleParse parseConsoleArguments(const std::vector<std::string>& arguments,
                                   ConsoleOptions& options, std::string& error) {
  // takeValue may advance i past a consumed value inside an iteration.
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Arguments are checked in order, so "--bogus --help" returns WrongUsage before --help is
    // reached.
    if (argument == "--help" || argument == "-h" || argument == "/?") return ConsoleParse::Help;
    if (startsWithOption(argument, "--retries")) {
      std::string value;
      if (!takeValue(arguments, i, "--retries", value) || value.empty()) {
        error = "--retries needs a number";
        return ConsoleParse::WrongUsage;
      }
      unsigned count = 0;
      if (!wholeDecimalAtMost(value, kMaxRetries, LeadingZeros::Allowed, count)) {
        error = "--retries takes a whole number from 0 to 1000, not \"" + value + "\"";
        return ConsoleParse::WrongUsage;
      }
      options.retries = int(count);
      continue;
    }
    if (argument == "--per-trace") {
      options.perTrace = true;
      continue;
    }
    if (startsWithOption(argument, "--json")) {
      if (!takeValue(arguments, i, "--json", options.jsonPath) || options.jsonPath.empty()) {
        error = "--json needs a file name";
        return ConsoleParse::WrongUsage;
      }
      continue;
    }
    // Every other "--" argument is refused without calling programSwitchProblem. Then error is
    // still empty, and the fallback message fills it.
    if (argument.rfind("--", 0) == 0 || programSwitchProblem(argument, error)) {
      if (error.empty()) error = "unknown option " + argument;
      return ConsoleParse::WrongUsage;
    }
    // Accepted switches are joined with single blanks, e.g. "-l=de-de -d". The same grammar as the
    // windowed program then reads them.
    if (!options.programLine.empty()) options.programLine += ' ';
    options.programLine += argument;
  }
  return ConsoleParse::Run;
}

const char* consoleUsage() {
  return "Usage: vorunda-scan [-l=LANG] [-d] [-u=HOST[:PORT]] [--retries N] [--json FILE]\n"
         "                   [--per-trace]\n"
         "\n"
         "Runs one Vorunda quick scan of this PC: the known malware traces, then every\n"
         "module file loaded into a running process, looked up at the update server.\n"
         "\n"
         "  -l=LANG          language of the texts: en-us, de-de or fr-fr\n"
         "  -d               write request.txt and \"unscannable files.txt\" here\n"
         "  -u=HOST[:PORT]   the update server to ask (default: the built-in one)\n"
         "  --retries N      try a failed connection N more times, with a growing pause\n"
         "                   (default 2), then give up\n"
         "  --json FILE      also write the results as a JSON report to FILE\n"
         "  --per-trace      test each trace by its own open, without listing folders\n"
         "                   and keys first (slower; the same results)\n"
         "  --help           show this text\n"
         "\n"
         "Progress goes to standard error, the results table to standard output.\n"
         "Exit codes: 0 nothing found, 1 detections found, 2 no connection to the\n"
         "update server, 3 wrong usage, 4 scan incomplete (the trace database did not\n"
         "verify, or the update server's reply was incomplete or not status 200).\n";
}

}  // namespace vorunda
