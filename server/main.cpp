// vorunda-server: the update server and the commands that maintain its signature store.
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "utils/decimal.h"
#include "server/feed_transfer.h"
#include "server/signature_store.h"
#include "server/open_store.h"
#include "server/operator_log.h"
#include "server/update_server.h"

using namespace vorunda::server;
using vorunda::LeadingZeros;
using vorunda::wholeDecimalAtMost;

namespace {

// Printed by main for --help, -h or help (exit 0), and after a missing or unknown command (exit
// 2). Each command has its own help text below, which startCommand and usageError print.
constexpr const char* kUsage =
    "usage: vorunda-server COMMAND [OPTIONS]\n"
    "commands:\n"
    "  serve   answer the program's requests and serve the redirect and encyclopedia pages\n"
    "  import  add the signatures of a feed: the signature tool's --tsv lines, ClamAV hash\n"
    "          lists (.hdb, .hsb, .mdb), plain digest lists or CSV\n"
    "  export  write the signatures as a feed (.hdb, .hsb, .mdb, plain or CSV)\n"
    "  add     add signatures given on the command line\n"
    "  remove  remove one signature or a whole entry\n"
    "  list    print the signatures, tab-separated\n"
    "  stats   print the lookup statistics\n"
    "Run 'vorunda-server COMMAND --help' for a command's options.\n";

// The ranges given here must agree with the limits table in serve. For example, --max-body's
// 268435456 is the table's 256ull << 20, and the port ranges match the 65535 checks.
constexpr const char* kServeHelp =
    "usage: vorunda-server serve --db FILE [OPTIONS]\n"
    "  --db FILE|URL         signature store: a SQLite file (created and seeded when missing)\n"
    "                        or a postgresql://USER@HOST:PORT/DATABASE address shared by\n"
    "                        several server processes (schema created when missing)\n"
    "  --address A           address to listen on (default 127.0.0.1)\n"
    "  --port N              port (default 80; 0 picks a free port)\n"
    "  --stamp YYMMDD-HHMMSS newest build's stamp for the version query (default 100319-231644)\n"
    "  --page KIND[:LANG]=URL  redirect target of a link kind (help, home, license,\n"
    "                        download_rz3mesa, download_rz3dorn, order[2|3]_infected,\n"
    "                        order[2|3]_clean), for every or one language (en-us, de-de, fr-fr)\n"
    "  --max-body BYTES      largest lookup body accepted (default 8388608, at most 268435456)\n"
    "  --max-sections N      most signature sections in one lookup (default 20000)\n"
    "  --threads N           threads that answer requests (default 8); waiting connections\n"
    "                        hold no thread\n"
    "  --max-connections N   open connections at most; further ones are closed (default 4096)\n"
    "  --max-connections-per-address N  open connections from one client address at most\n"
    "                        (default 64)\n"
    "  --body-budget BYTES   lookup bodies in flight at most, all connections together\n"
    "                        (default 268435456); a request past it waits briefly, then gets 503\n"
    "  --store-threads N     threads that call the signature store (default 8)\n"
    "  --store-timeout MS    a lookup or encyclopedia page that waits longer for the store\n"
    "                        gets 503 (default 2000)\n"
    "  --reuse-port          share the port with other server processes (SO_REUSEPORT)\n"
    "  --idle-timeout MS     keep-alive wait for the next request (default 5000)\n"
    "  --request-timeout MS  time for a whole request to arrive (default 20000)\n"
    "  --no-statistics       do not record lookups\n"
    "  --operations-address A  serve /metrics, /healthz, /readyz and the dashboard /stats/\n"
    "                        on this address only (default: beside the program's routes)\n"
    "  --operations-port N   port of --operations-address (default 9100; 0 picks a free port)\n"
    "  --drain-timeout MS    on SIGTERM, time for requests in flight to finish (default 10000)\n"
    "  --log FILE            append the error lines to FILE instead of standard error;\n"
    "                        SIGHUP reopens it (after the file was rotated)\n"
    "Prints \"listening on ADDRESS:PORT\" once it accepts connections. SIGTERM stops\n"
    "accepting, finishes the requests in flight, writes the statistics and exits 0.\n";

// The rules described here are enforced in importFeedFile: tsv always imports strictly, tsv and
// plain need --name, and formats that carry their own names refuse it. Bad lines lead to exit 1
// even after a successful import.
constexpr const char* kImportHelp =
    "usage: vorunda-server import --db FILE [--format F] [--name NAME] [--description TEXT]\n"
    "                             [--strict] FILE\n"
    "  Adds the signatures of a feed ('-' reads standard input). The format comes from\n"
    "  --format or the file's extension:\n"
    "    tsv    the signature tool's --tsv lines (sig1, sig2, sig3, sig8, path), under\n"
    "           --name; any other extension, and '-'; a bad line stops the import\n"
    "    hdb    MD5:SIZE:NAME of whole files (sig2); SHA-1 lines as sig8\n"
    "    hsb    SHA1:SIZE:NAME of whole files (sig8); MD5 lines as sig2\n"
    "    mdb    SIZE:MD5:NAME of a PE section (sig1: matches the first section with data)\n"
    "    plain  one MD5 (sig2) or SHA-1 (sig8) per line, under --name; .md5, .sha1\n"
    "    csv    a header naming the digest columns (md5, sha1, sig1, sig2, sig3, sig8)\n"
    "           and a name column (name, malware, malware_name, signature) or --name\n"
    "  SHA-256 digests, files or sections of 512 MiB or more and empty files are reported\n"
    "  and skipped. A bad line is reported with its number and the import goes on; with\n"
    "  --strict it stops and adds nothing. Exit code 1 when any line was bad.\n";

// Tsv cannot be exported. Because the path gives tsv for '-' and for unknown extensions, as
// kImportHelp states, writing to standard output needs --format.
constexpr const char* kExportHelp =
    "usage: vorunda-server export --db FILE [--format F] [--name NAME] FILE|-\n"
    "  Writes the signatures (of NAME only) as a feed: hdb (sig2), hsb (sig8), mdb (sig1),\n"
    "  each with the size * and functionality level 73; plain (sig2 and sig8 of --name);\n"
    "  csv (name, sig1, sig2, sig3, sig8). The format comes from --format or the extension.\n"
    "  A file is replaced only when the new one is whole. Exit code 1 when a name could\n"
    "  not be written in the format.\n";

// Only the KIND part is checked by parseSignature. The digest text is passed on to the store
// unchecked.
constexpr const char* kAddHelp =
    "usage: vorunda-server add --db FILE --name NAME [--description TEXT] KIND=DIGEST...\n"
    "  KIND is sig1, sig2, sig3 or sig8; MD5 digests are 32 and SHA-1 digests 40 lower-case\n"
    "  hexadecimal digits.\n";

// Without KIND=DIGEST, the row given to the store has an empty digest, which selects the whole
// entry.
constexpr const char* kRemoveHelp =
    "usage: vorunda-server remove --db FILE --name NAME [KIND=DIGEST]\n"
    "  Removes one signature of NAME, or without KIND=DIGEST the whole entry.\n";

constexpr const char* kListHelp =
    "usage: vorunda-server list --db FILE [--name NAME]\n"
    "  Prints name, kind and digest of every signature (of NAME only), tab-separated.\n";

constexpr const char* kStatsHelp =
    "usage: vorunda-server stats --db FILE\n"
    "  Prints the store's size and the lookups recorded, by OS, language and referrer.\n";

// Writes the message, then the whole help text, and returns 2. Callers return this value directly,
// so exit code 2 always marks a usage error rather than a runtime failure.
int usageError(const std::string& message, const char* help) {
  std::fprintf(stderr, "vorunda-server: %s\n%s", message.c_str(), help);
  return 2;
}

// Returns 1 for runtime failures. serve also calls it only for the message after run, when its
// exit code stays 0.
int failure(const std::string& message) {
  std::fprintf(stderr, "vorunda-server: %s\n", message.c_str());
  return 1;
}

// Options of one command: "--key value" pairs and plain arguments.
struct Arguments {
  // Kept in command-line order, with repeats allowed. --page relies on this, since every
  // occurrence is configured in turn.
  std::vector<std::pair<std::string, std::string>> options;
  // Positional arguments, including a lone "-" or "--", which parseArguments does not treat as
  // options.
  std::vector<std::string> plain;
  bool help = false;

  // Returns the first value given for the key. An absent key and a key with an empty value both
  // give "", so callers that must tell them apart call has() first, as serve does with --log.
  std::string get(const std::string& key) const {
    for (const auto& [k, v] : options)
      if (k == key) return v;
    return {};
  }
  bool has(const std::string& key) const {
    for (const auto& [k, v] : options)
      if (k == key) return true;
    return false;
  }
};

// Parses argv from `first`; `flags` take no value. False with `error` otherwise.
bool parseArguments(int argc, char** argv, int first, const std::vector<std::string>& known,
                    const std::vector<std::string>& flags, Arguments& args, std::string& error) {
  // Starts at `first` (2 from startCommand) to skip the program and command names. A key found in
  // both lists is treated as a flag.
  for (int i = first; i < argc; ++i) {
    const std::string a = argv[i];
    // Parsing goes on after --help, so an unknown option later on still ends in a usage error
    // rather than the help text.
    if (a == "--help" || a == "-h") {
      args.help = true;
    } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      bool isFlag = false, isKnown = false;
      for (const auto& f : flags) isFlag = isFlag || f == a;
      for (const auto& k : known) isKnown = isKnown || k == a;
      if (isFlag) {
        args.options.emplace_back(a, "");
      } else if (isKnown) {
        if (i + 1 >= argc) {
          error = a + " needs a value";
          return false;
        }
        // The next argument is always taken as the value, even if it begins with "--". For
        // example, "--name --strict" sets the name to "--strict".
        args.options.emplace_back(a, argv[++i]);
      } else {
        error = "unknown option " + a;
        return false;
      }
    } else {
      args.plain.push_back(a);
    }
  }
  return true;
}

// Points standard error (the operator's log lines) at the end of `file`, opened anew: after
// a rotation, the lines go to the new file. dup2 replaces descriptor 2 in one step, so a
// line written meanwhile goes whole to the old file or to the new one.
bool redirectErrors(const std::string& file) {
  // O_APPEND keeps every write at the file's end even while another process writes it. The file is
  // created with mode 0640 when missing.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640);
  if (fd < 0) return false;
  // dup2 returns the new descriptor, 2, on success. The copy it makes does not inherit O_CLOEXEC.
  // The temporary descriptor is closed either way, since descriptor 2 now holds the file.
  const bool done = ::dup2(fd, 2) == 2;
  ::close(fd);
  return done;
}

// Accepts exactly YYMMDD-HHMMSS. For "100319-231644", the month is 03, the day 19, the hour 23,
// the minutes 16 and the seconds 44. The year may be any two digits, and the day is only checked
// against 1 to 31.
bool isStamp(const std::string& s) {
  if (s.size() != 13 || s[6] != '-') return false;
  for (size_t i = 0; i < 13; ++i)
    if (i != 6 && (s[i] < '0' || s[i] > '9')) return false;
  // Reads the two digits starting at `at` as one number. The earlier loop has already made sure
  // they are digits.
  auto field = [&](size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); };
  return field(2) >= 1 && field(2) <= 12 && field(4) >= 1 && field(4) <= 31 && field(7) <= 23 && field(9) <= 59 &&
         field(11) <= 59;
}

// What every command does first: parses its options (`valued` take a value, `flags` do
// not) and answers --help. Returns true when the command goes on with `args`; false with
// `exitCode` set when it ends here: 0 after the help text, 2 after a usage error. Plain
// arguments are refused unless `takesPlain`.
bool startCommand(int argc, char** argv, const char* help, const std::vector<std::string>& valued,
                  const std::vector<std::string>& flags, bool takesPlain, Arguments& args, int& exitCode) {
  std::string error;
  // Parse errors come before --help is considered, so "--help --bogus" is a usage error with exit
  // 2.
  if (!parseArguments(argc, argv, 2, valued, flags, args, error)) {
    exitCode = usageError(error, help);
    return false;
  }
  // Help is answered before any required option is checked, so "COMMAND --help" works without
  // --db.
  if (args.help) {
    std::printf("%s", help);
    exitCode = 0;
    return false;
  }
  if (!takesPlain && !args.plain.empty()) {
    exitCode = usageError("unexpected argument " + args.plain[0], help);
    return false;
  }
  return true;
}

// The store named by --db; nullptr after printing why, with `exitCode` set: 2 and the
// command's help when --db is missing (a usage error), 1 when the store did not open.
std::unique_ptr<SignatureStore> openStore(const Arguments& args, const char* help, int& exitCode) {
  // --db is checked only here, after each command's own checks. So other usage errors are reported
  // first, and the store is opened last.
  const std::string db = args.get("--db");
  if (db.empty()) {
    exitCode = usageError("--db FILE is required", help);
    return nullptr;
  }
  std::string error;
  auto store = openSignatureStore(db, error);
  // The reason from openSignatureStore is printed with exit code 1. An empty pointer is still
  // returned to the caller.
  if (!store) exitCode = failure(error);
  return store;
}

int serve(int argc, char** argv) {
  Arguments args;
  int exitCode;
  if (!startCommand(argc, argv, kServeHelp,
                    {"--db", "--address", "--port", "--stamp", "--page", "--max-body", "--max-sections", "--threads",
                     "--idle-timeout", "--request-timeout", "--max-connections", "--max-connections-per-address",
                     "--body-budget", "--store-threads", "--store-timeout", "--operations-address",
                     "--operations-port", "--drain-timeout", "--log"},
                    {"--no-statistics", "--reuse-port"}, false, args, exitCode))
    return exitCode;
  std::string error;

  ServerOptions options;
  // Holds the port (80 unless --port is given). It is then reused by the limits loop, so the port
  // must be copied into `port` first.
  unsigned long long value = 80;
  if (args.has("--port") && !wholeDecimalAtMost(args.get("--port"), 65535, LeadingZeros::Allowed, value))
    return usageError("--port must be 0 to 65535", kServeHelp);
  const int port = static_cast<int>(value);
  if (args.has("--stamp")) {
    options.stamp = args.get("--stamp");
    if (!isStamp(options.stamp)) return usageError("--stamp must be a date and time as YYMMDD-HHMMSS", kServeHelp);
  }
  // Each entry pairs an option with its inclusive range and a setter into options. Options not
  // given keep the defaults of ServerOptions.
  struct Limit {
    const char* option;
    unsigned long long min, max;
    std::function<void(unsigned long long)> set;
  };
  // For example, --max-body accepts 1024 to 256ull << 20 = 268435456, and --body-budget accepts up
  // to 64ull << 30 = 68719476736. Timeout maximums of 3600000 fit in int, so the casts keep their
  // values.
  const Limit limits[] = {
      {"--max-body", 1024, 256ull << 20, [&](auto v) { options.maxBodyBytes = v; }},
      {"--max-connections", 16, 1000000, [&](auto v) { options.maxConnections = v; }},
      {"--max-sections", 1, 1000000, [&](auto v) { options.limits.maxSignatureSections = v; }},
      {"--threads", 1, 1024, [&](auto v) { options.threads = v; }},
      {"--idle-timeout", 10, 3600000, [&](auto v) { options.idleTimeoutMs = static_cast<int>(v); }},
      {"--request-timeout", 10, 3600000, [&](auto v) { options.requestTimeoutMs = static_cast<int>(v); }},
      {"--max-connections-per-address", 1, 1000000, [&](auto v) { options.maxConnectionsPerAddress = v; }},
      {"--body-budget", 1024, 64ull << 30, [&](auto v) { options.bodyBudgetBytes = v; }},
      {"--store-threads", 1, 1024, [&](auto v) { options.storeThreads = v; }},
      {"--store-timeout", 100, 600000, [&](auto v) { options.storeTimeoutMs = static_cast<int>(v); }},
      {"--drain-timeout", 0, 3600000, [&](auto v) { options.drainTimeoutMs = static_cast<int>(v); }},
  };
  for (const Limit& l : limits) {
    if (!args.has(l.option)) continue;
    // wholeDecimalAtMost rejects values above the maximum; the minimum is checked afterwards. For
    // example, "--threads 0" fails the minimum of 1, and "--port"-style text such as "abc" fails
    // the parse. Either way the message gives the full range.
    if (!wholeDecimalAtMost(args.get(l.option), l.max, LeadingZeros::Allowed, value) || value < l.min)
      return usageError(std::string(l.option) + " must be a number from " + std::to_string(l.min) + " to " +
                            std::to_string(l.max),
                        kServeHelp);
    l.set(value);
  }
  // Every --page occurrence is configured in command-line order. The first one that configure
  // refuses ends the command with its error text.
  for (const auto& [key, page] : args.options)
    if (key == "--page" && !options.redirects.configure(page, error)) return usageError(error, kServeHelp);
  options.recordStatistics = !args.has("--no-statistics");
  options.reusePort = args.has("--reuse-port");
  const std::string address = args.has("--address") ? args.get("--address") : "127.0.0.1";

  // Parsed and validated even without --operations-address. It is used only when that address is
  // given.
  unsigned long long operationsPort = 9100;
  if (args.has("--operations-port") &&
      !wholeDecimalAtMost(args.get("--operations-port"), 65535, LeadingZeros::Allowed, operationsPort))
    return usageError("--operations-port must be 0 to 65535", kServeHelp);
  const std::string logFile = args.get("--log");
  // The log is redirected before the store opens, so any error from opening the store, and every
  // later failure message, goes to the log file rather than the terminal.
  if (args.has("--log") && !redirectErrors(logFile)) return failure("cannot open the log file " + logFile);
  if (!logFile.empty())
    options.onHangUp = [logFile] {
      if (redirectErrors(logFile))
        operatorLog().report("log", "log file reopened");
    };

  // The store is opened only after every option is valid, so a usage error never creates or
  // touches a store.
  auto store = openStore(args, kServeHelp, exitCode);
  if (!store) return exitCode;
  options.stopOnSignals = true;
  // The server keeps a reference to *store. Because store is declared first, it is destroyed after
  // the server.
  UpdateServer server(*store, options);
  // Returns the port actually bound, which is how "--port 0" reports the free port it picked, or a
  // negative value with `error` set.
  const int bound = server.bind(address, port, &error);
  if (bound < 0) return failure(error);
  if (args.has("--operations-address")) {
    const std::string operationsAddress = args.get("--operations-address");
    const int operationsBound = server.bindOperations(operationsAddress, static_cast<int>(operationsPort), &error);
    if (operationsBound < 0) return failure(error);
    std::printf("operations on %s:%d\n", operationsAddress.c_str(), operationsBound);
  }
  // The flush makes the line visible at once to a process reading standard output through a pipe,
  // where stdout is fully buffered.
  std::printf("listening on %s:%d\n", address.c_str(), bound);
  std::fflush(stdout);
  // Blocks until a signal stops the server, since stopOnSignals is set above, and the requests in
  // flight are drained.
  server.run();
  // The statistics still queued are written before the store closes.
  if (!store->statistics(*std::make_unique<StoreStatistics>(), error)) failure("statistics not written: " + error);
  return 0;
}

// The end of the commands that add: `rows` into the store under --name (with
// --description), then "DONE N signatures under NAME". Returns the exit code.
int addRows(const Arguments& args, const char* help, const std::vector<SignatureRow>& rows, const char* done) {
  // Opened only after every row has been parsed, so an invalid argument never opens the store.
  int exitCode;
  auto store = openStore(args, help, exitCode);
  if (!store) return exitCode;
  std::string error;
  if (!store->addSignatures(args.get("--name"), args.get("--description"), rows, error)) return failure(error);
  // Reports the number of rows given, not a count returned by the store.
  std::printf("%s %zu signatures under %s\n", done, rows.size(), args.get("--name").c_str());
  return 0;
}

// Splits "KIND=DIGEST" into a signature row; false with `error` otherwise.
bool parseSignature(const std::string& text, SignatureRow& row, std::string& error) {
  // Splits at the first '=', so everything after it, including further '=' signs, becomes the
  // digest. Only the kind is checked here.
  const size_t eq = text.find('=');
  if (eq == std::string::npos || !digestKindFromText(text.substr(0, eq), row.kind)) {
    error = "\"" + text + "\" is not KIND=DIGEST with KIND sig1, sig2, sig3 or sig8";
    return false;
  }
  row.digest = text.substr(eq + 1);
  return true;
}

int importFeedFile(int argc, char** argv) {
  Arguments args;
  int exitCode;
  if (!startCommand(argc, argv, kImportHelp, {"--db", "--name", "--description", "--format"}, {"--strict"}, true,
                    args, exitCode))
    return exitCode;
  if (args.plain.size() != 1) return usageError("one FILE is required", kImportHelp);
  std::string error;
  const std::string file = args.plain[0];
  FeedImportOptions options;
  // The path's extension gives the default format, and --format overrides it. For '-', the path
  // gives tsv, as kImportHelp states.
  options.format = feedFormatOfPath(file);
  if (args.has("--format") && !feedFormatFromText(args.get("--format"), options.format))
    return usageError("--format must be tsv, hdb, hsb, mdb, plain or csv", kImportHelp);
  options.name = args.get("--name");
  options.description = args.get("--description");
  // The signature tool's lines come from one pipeline: a bad one means a broken run.
  options.strict = args.has("--strict") || options.format == FeedFormat::Tsv;
  // Formats whose lines name their own malware refuse --name. Tsv and plain lines carry no names,
  // so for them --name is required.
  if (feedCarriesNames(options.format) && !options.name.empty())
    return usageError(std::string(feedFormatText(options.format)) + " lines carry their own names: no --name",
                      kImportHelp);
  if ((options.format == FeedFormat::Tsv || options.format == FeedFormat::Plain) && options.name.empty())
    return usageError("--name NAME is required", kImportHelp);
  // The name is checked before the file or the store is opened, so a bad name costs nothing.
  if (!options.name.empty() && !isValidMalwareName(options.name, error)) return usageError(error, kImportHelp);
  std::ifstream in;
  // The input file is opened before the store, so a file that cannot be read fails without
  // creating a store.
  if (file != "-") {
    in.open(file, std::ios::binary);
    if (!in) return failure("cannot read " + file);
  }
  auto store = openStore(args, kImportHelp, exitCode);
  if (!store) return exitCode;
  FeedImportResult result;
  // For '-', standard input is read, and `file` is passed to importFeed as is. Each report message
  // goes through printable before reaching standard error.
  const bool imported = importFeed(
      *store, file == "-" ? std::cin : in, file, options,
      [](const std::string& message) { std::fprintf(stderr, "vorunda-server: %s\n", printable(message).c_str()); },
      result, error);
  if (!imported) return failure(error);
  // With exactly one name the summary names it; otherwise it gives the number of names.
  if (result.names == 1)
    std::printf("imported %zu signatures under %s", result.signatures, printable(result.lastName).c_str());
  else
    std::printf("imported %zu signatures under %zu names", result.signatures, result.names);
  if (result.badLines > 0) std::printf(", %zu bad lines left out", result.badLines);
  if (result.skippedLines > 0) std::printf(", %zu lines skipped", result.skippedLines);
  std::printf("\n");
  // Exit code 1 when lines were bad, even though the good lines were imported.
  return result.badLines > 0 ? 1 : 0;
}

int exportFeedFile(int argc, char** argv) {
  Arguments args;
  int exitCode;
  if (!startCommand(argc, argv, kExportHelp, {"--db", "--name", "--format"}, {}, true, args, exitCode))
    return exitCode;
  if (args.plain.size() != 1) return usageError("one FILE is required ('-' for standard output)", kExportHelp);
  const std::string file = args.plain[0];
  FeedFormat format = feedFormatOfPath(file);
  if (args.has("--format") && !feedFormatFromText(args.get("--format"), format))
    return usageError("--format must be hdb, hsb, mdb, plain or csv", kExportHelp);
  // Tsv here means no usable format was found: neither --format nor a known extension gave one.
  if (format == FeedFormat::Tsv)
    return usageError("give --format (hdb, hsb, mdb, plain or csv) or a file name with that extension", kExportHelp);
  if (format == FeedFormat::Plain && args.get("--name").empty())
    return usageError("a plain list carries no names: --name NAME is required", kExportHelp);
  auto store = openStore(args, kExportHelp, exitCode);
  if (!store) return exitCode;
  std::string error;
  const FeedReport report = [](const std::string& message) {
    std::fprintf(stderr, "vorunda-server: %s\n", printable(message).c_str());
  };
  FeedExportResult result;
  // '-' writes to standard output. A file goes through exportFeedToFile, which replaces the file
  // only when the new one is whole, per kExportHelp.
  const bool exported = file == "-" ? exportFeed(*store, format, args.get("--name"), std::cout, report, result, error)
                                    : exportFeedToFile(*store, format, args.get("--name"), file, report, result, error);
  if (!exported) return failure(error);
  // Nothing is printed for '-', since standard output carries the feed itself and a message would
  // end up inside it.
  if (file != "-") std::printf("exported %zu signatures to %s\n", result.signatures, file.c_str());
  // The export is complete, but signatures whose names the format could not write still make the
  // exit code 1.
  if (result.unwritable > 0) return failure(std::to_string(result.unwritable) + " signatures left out");
  return 0;
}

int add(int argc, char** argv) {
  Arguments args;
  int exitCode;
  if (!startCommand(argc, argv, kAddHelp, {"--db", "--name", "--description"}, {}, true, args, exitCode))
    return exitCode;
  std::string error;
  if (args.get("--name").empty()) return usageError("--name NAME is required", kAddHelp);
  if (args.plain.empty()) return usageError("at least one KIND=DIGEST is required", kAddHelp);
  std::vector<SignatureRow> rows;
  // Every argument becomes one row under the same --name. The first one that does not parse ends
  // the command before the store is opened.
  for (const std::string& text : args.plain) {
    SignatureRow row;
    row.name = args.get("--name");
    if (!parseSignature(text, row, error)) return usageError(error, kAddHelp);
    rows.push_back(row);
  }
  return addRows(args, kAddHelp, rows, "added");
}

int remove(int argc, char** argv) {
  Arguments args;
  int exitCode;
  if (!startCommand(argc, argv, kRemoveHelp, {"--db", "--name"}, {}, true, args, exitCode)) return exitCode;
  std::string error;
  if (args.get("--name").empty()) return usageError("--name NAME is required", kRemoveHelp);
  if (args.plain.size() > 1) return usageError("at most one KIND=DIGEST", kRemoveHelp);
  // A default-constructed row has an empty digest. This is what the store receives for whole-entry
  // removal when no KIND=DIGEST is given.
  SignatureRow row;
  if (args.plain.size() == 1 && !parseSignature(args.plain[0], row, error)) return usageError(error, kRemoveHelp);
  auto store = openStore(args, kRemoveHelp, exitCode);
  if (!store) return exitCode;
  uint64_t removed = 0;
  if (!store->removeSignatures(args.get("--name"), row.kind, row.digest, removed, error)) return failure(error);
  // Only a named signature that matched nothing is a failure. Removing a whole entry that does not
  // exist prints "removed 0 signatures" and exits 0.
  if (!row.digest.empty() && removed == 0) return failure("no such signature of " + args.get("--name"));
  std::printf("removed %llu signatures\n", static_cast<unsigned long long>(removed));
  return 0;
}

int list(int argc, char** argv) {
  Arguments args;
  int exitCode;
  if (!startCommand(argc, argv, kListHelp, {"--db", "--name"}, {}, false, args, exitCode)) return exitCode;
  std::string error;
  auto store = openStore(args, kListHelp, exitCode);
  if (!store) return exitCode;
  if (!store->listSignatures(args.get("--name"),
                             [](const SignatureRow& r) {
                               // Names go through printable before printing, while digests and
                               // kinds are printed as they are.
                               std::printf("%s\t%s\t%s\n", printable(r.name).c_str(), digestKindText(r.kind), r.digest.c_str());
                             },
                             error))
    return failure(error);
  return 0;
}

int stats(int argc, char** argv) {
  Arguments args;
  int exitCode;
  if (!startCommand(argc, argv, kStatsHelp, {"--db"}, {}, false, args, exitCode)) return exitCode;
  std::string error;
  auto store = openStore(args, kStatsHelp, exitCode);
  if (!store) return exitCode;
  StoreStatistics s;
  if (!store->statistics(s, error)) return failure(error);
  // Totals come first, one "label<TAB>count" line each. Then the per-value breakdowns follow.
  std::printf("malware\t%llu\nsignatures\t%llu\nlookups\t%llu\nsections\t%llu\nmatches\t%llu\n",
              static_cast<unsigned long long>(s.malwareCount), static_cast<unsigned long long>(s.signatureCount),
              static_cast<unsigned long long>(s.lookups), static_cast<unsigned long long>(s.sectionsLookedUp),
              static_cast<unsigned long long>(s.matches));
  // Each pair holds a label and a pointer to one breakdown, so the loop variable copies only the
  // pointer, not the map.
  for (auto [label, rows] : {std::pair{"os", &s.byOs}, std::pair{"langid", &s.byLangid},
                             std::pair{"refer", &s.byRefer}})
    for (const auto& [value, count] : *rows)
      std::printf("%s=%s\t%llu\n", label, printable(value).c_str(), static_cast<unsigned long long>(count));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // With no command at all, the general usage is printed and the exit code is 2.
  if (argc < 2) return usageError("no command given", kUsage);
  const std::string command = argv[1];
  // The comma expression prints the usage, then returns 0.
  if (command == "--help" || command == "-h" || command == "help") return std::printf("%s", kUsage), 0;
  if (command == "serve") return serve(argc, argv);
  if (command == "import") return importFeedFile(argc, argv);
  if (command == "export") return exportFeedFile(argc, argv);
  if (command == "add") return add(argc, argv);
  if (command == "remove") return remove(argc, argv);
  if (command == "list") return list(argc, argv);
  if (command == "stats") return stats(argc, argv);
  // Anything else is a usage error with the general help, not a command's help.
  return usageError("unknown command \"" + command + "\"", kUsage);
}
