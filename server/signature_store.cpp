// Store-independent rules for names, kinds and digests.
#include "server/signature_store.h"

#include "server/web_text.h"

namespace vorunda::server {

bool digestKindFromText(const std::string& text, DigestKind& kind) {
  if (text == "sig1") kind = DigestKind::Sig1;
  else if (text == "sig2") kind = DigestKind::Sig2;
  else if (text == "sig3") kind = DigestKind::Sig3;
  else if (text == "sig8") kind = DigestKind::Sig8;
  else return false;
  return true;
}

const char* digestKindText(DigestKind kind) {
  switch (kind) {
    case DigestKind::Sig1: return "sig1";
    case DigestKind::Sig2: return "sig2";
    case DigestKind::Sig3: return "sig3";
    case DigestKind::Sig8: return "sig8";
  }
  return "?";
}

bool isValidDigest(DigestKind kind, const std::string& digest) {
  const size_t length = kind == DigestKind::Sig8 ? 40 : 32;
  if (digest.size() != length) return false;
  for (char c : digest)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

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
  if (!isPrintableUtf8(name) || !utf8ToWindows1252(name, ansi)) {
    why = "malware name must be printable text that Windows-1252 can write";
    return false;
  }
  if (ansi.size() > 255) {
    why = "malware name longer than 255 bytes";
    return false;
  }
  return true;
}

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
