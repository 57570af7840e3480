// The demonstration set of a new signature store.
#include "server/demonstration_set.h"

namespace vorunda::server {

// Builds a new vector on each call, in this fixed order. Each row repeats its entry's name as its
// first field. The second name holds non-ASCII text written as UTF-8 byte escapes.
std::vector<DemonstrationEntry> demonstrationSet() {
  auto row = [](const char* name, DigestKind kind, const char* digest) { return SignatureRow{name, kind, digest}; };
  return {
      {"Trojan.Win32.Demoloader",
       "Demonstration entry: a downloader that fetches further programs.",
       {row("Trojan.Win32.Demoloader", DigestKind::Sig2, "5d41402abc4b2a76b9719d911017c592"),
        row("Trojan.Win32.Demoloader", DigestKind::Sig8, "aaf4c61ddcc5e8a2dabede0f3b482cd9aea9434d")}},
      {"Backdoor.Win32.D\xC3\xA9monstration",
       "Demonstration entry: opens a remote control channel.",
       {row("Backdoor.Win32.D\xC3\xA9monstration", DigestKind::Sig1, "7d793037a0760186574b0282f2f435e7"),
        row("Backdoor.Win32.D\xC3\xA9monstration", DigestKind::Sig3, "c4ca4238a0b923820dcc509a6f75849b")}},
      {"riskware.Win32.Demotool",
       "Demonstration entry: a tool that can be misused.",
       {row("riskware.Win32.Demotool", DigestKind::Sig2, "c81e728d9d4c2f636f067f89cc14862c")}},
      {"heuristic.hiddenmodule",
       "A module that hides itself from the process's module list.",
       {row("heuristic.hiddenmodule", DigestKind::Sig8, "356a192b7913b04c54574d18c28d46e6395428ab")}},
      {"Adware.Win32.Demobar",
       "Demonstration entry: a toolbar that shows advertising.",
       {row("Adware.Win32.Demobar", DigestKind::Sig2, "eccbc87e4b5ce2fe28308fd9f2a7baf3")}},
  };
}

bool seedDemonstrationSet(SignatureStore& store, std::string& error) {
  // Stops at the first entry the store refuses and leaves `error` as addSignatures set it. Entries
  // added before that one are not taken back here.
  for (const DemonstrationEntry& e : demonstrationSet())
    if (!store.addSignatures(e.name, e.description, e.signatures, error)) return false;
  // Reached only when every entry was added.
  return true;
}

}  // namespace vorunda::server
