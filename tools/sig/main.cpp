// vorunda-sig: prints the four signatures of each file given, computed by the scan's own
// code, either as numbered sections laid out as in the lookup request or, with --tsv, as
// one tab-separated line per file (sig1, sig2, sig3, sig8, path) for the update server's
// import.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "platform/file_reader.h"
#include "utils/text.h"
#include "scan/file_signatures.h"
#include "tools/sig/file_pieces.h"

namespace {

using namespace vorunda;

const char kUsage[] =
    "usage: vorunda-sig [--tsv] FILE...\n"
    "Prints the signatures (sig1, sig2, sig3, sig8) of each file as the scan computes them:\n"
    "numbered sections as in the lookup request, or with --tsv one line per file:\n"
    "sig1 TAB sig2 TAB sig3 TAB sig8 TAB path. sig1 and sig3 are empty for a file without\n"
    "a section with raw data. Files that cannot be read are reported and make the exit\n"
    "code 1. Both outputs are line-safe: a path with a tab, CR, LF or other control\n"
    "character is not printed but reported, with those characters written as \\xHH.\n";

// A path for a one-line message: control characters (which could end or split the line)
// as \xHH, everything else as it is.
std::string shownPath(const std::u16string& path) {
  std::u16string shown;
  for (char16_t unit : path) {
    if (unit < 0x20 || unit == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", unsigned(unit));
      for (const char* c = escape; *c; ++c) shown.push_back(char16_t(*c));
    } else {
      shown.push_back(unit);
    }
  }
  return toUtf8(shown);
}

bool hasControlCharacter(const std::u16string& path) {
  for (char16_t unit : path)
    if (unit < 0x20 || unit == 0x7F) return true;
  return false;
}

const char* failureText(FileReadStatus status) {
  switch (status) {
    case FileReadStatus::CannotOpen: return "cannot be opened";
    case FileReadStatus::TooLarge: return "is 4 GiB or larger, reports size 0 and holds more than 64 MiB, or there is no memory for it";
    case FileReadStatus::ShortRead: return "could not be read whole (it changed or ended early while it was read)";
    case FileReadStatus::NotARegularFile: return "is not a regular file (a folder, FIFO or device)";
    case FileReadStatus::Ok: break;
  }
  return "could not be read";
}

void writeOut(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

int run(const std::vector<std::u16string>& args) {
  bool tsv = false;
  std::vector<std::u16string> files;
  bool optionsEnd = false;
  for (const std::u16string& arg : args) {
    if (!optionsEnd && arg == u"--tsv") {
      tsv = true;
    } else if (!optionsEnd && arg == u"--") {
      optionsEnd = true;
    } else if (!optionsEnd && (arg == u"-h" || arg == u"--help")) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!optionsEnd && arg.size() > 1 && arg[0] == u'-') {
      std::fprintf(stderr, "vorunda-sig: unknown option %s\n%s", toUtf8(arg).c_str(), kUsage);
      return 2;
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  Md5Digest md5;
  Sha1Digest sha1;
  uint32_t sections = 0;
  int exitCode = 0;
  for (const std::u16string& path : files) {
    const std::string shown = shownPath(path);
    // Each path is one line of either output; one that a reader would split is refused.
    if (hasControlCharacter(path)) {
      std::fprintf(stderr, "vorunda-sig: %s: a path with a tab, line break or other control character cannot be printed\n",
                   shown.c_str());
      exitCode = 1;
      continue;
    }
    FileSignature signature;
    const FileReadStatus status = signatureOfFileInPieces(path, md5, sha1, signature);
    if (status != FileReadStatus::Ok) {
      std::fprintf(stderr, "vorunda-sig: %s: %s\n", shown.c_str(), failureText(status));
      exitCode = 1;
      continue;
    }
    if (tsv) {
      writeOut(toUtf8(signature.sig1 + u"\t" + signature.sig2 + u"\t" + signature.sig3 + u"\t" +
                      signature.sig8 + u"\t") +
               shown + "\n");
    } else {
      std::u16string section;
      appendSignatureSection(section, ++sections, signature, path);
      writeOut(toUtf8(section));
    }
  }
  std::fflush(stdout);
  return exitCode;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide text is UTF-16");
  // The sections carry their own CR LF; nothing may be added to them.
  _setmode(_fileno(stdout), _O_BINARY);
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
  return run(args);
}
#else
int main(int argc, char** argv) {
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.push_back(fromUtf8(argv[i]));
  return run(args);
}
#endif
