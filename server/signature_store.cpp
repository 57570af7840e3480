// Store-independent rules for names, kinds and digests.
#include "server/signature_store.h"

#include "server/name_table.h"
#include "server/web_text.h"

namespace vorunda::server {
namespace {

// Each kind's name in feeds, listings and the command line, read and written by this table.
constexpr NameRow<DigestKind> kDigestKindNames[] = {
    {"sig1", DigestKind::Sig1}, {"sig2", DigestKind::Sig2}, {"sig3", DigestKind::Sig3}, {"sig8", DigestKind::Sig8}};

}  // namespace

bool digestKindFromText(const std::string& text, DigestKind& kind) {
  return valueNamed(kDigestKindNames, text, kind);
}

const char* digestKindText(DigestKind kind) { return nameOf(kDigestKindNames, kind); }

// Only lower-case hex is accepted: 40 digits for sig8 and 32 for every other kind. Feed readers
// fold digests to lower case before they call this.
bool isValidDigest(DigestKind kind, const std::string& digest) {
  const size_t length = kind == DigestKind::Sig8 ? 40 : 32;
  if (digest.size() != length) return false;
  for (char c : digest)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The exact name heuristic.hiddenmodule gives 1, any name starting with riskware. gives 2, and
// every other name gives 3. Names are compared as given, with letter case kept.
int riskOfName(const std::string& name) {
  if (name == "heuristic.hiddenmodule") return 1;
  if (name.compare(0, 9, "riskware.") == 0) return 2;
  return 3;
}

bool isValidMalwareName(const std::string& name, std::string& why) {
  if (name.empty()) {
    why = "empty malware name";
    return false;
  }
  std::string ansi;
  // A name must be printable UTF-8 and must also convert to Windows-1252; either failure gives the
  // same message.
  if (!isPrintableUtf8(name) || !utf8ToWindows1252(name, ansi)) {
    why = "malware name must be printable text that Windows-1252 can write";
    return false;
  }
  // The limit counts the bytes of the converted text, not the UTF-8 input, so a name whose UTF-8
  // form runs past 255 bytes can still pass.
  if (ansi.size() > 255) {
    why = "malware name longer than 255 bytes";
    return false;
  }
  return true;
}

// The name is checked first, then the rows in order. The first bad digest stops the check, and its
// kind, its text and the expected length go into `error`.
bool validSignatures(const std::string& name, const std::vector<SignatureRow>& signatures, std::string& error) {
  if (!isValidMalwareName(name, error)) return false;
  for (const SignatureRow& row : signatures) {
    if (!isValidDigest(row.kind, row.digest)) {
      error = std::string(digestKindText(row.kind)) + " \"" + row.digest + "\" is not " +
              (row.kind == DigestKind::Sig8 ? "40" : "32") + " lower-case hexadecimal digits";
      return false;
    }
  }
  return true;
}

}  // namespace vorunda::server
