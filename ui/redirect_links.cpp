// Redirect-service addresses and how they are opened.
#include "ui/redirect_links.h"

#include "platform/shell_open.h"
#include "utils/text.h"

namespace vorunda {

// The mask keeps the primary-language bits, so sublanguages fall together. For example, 0x0407 and
// 0x0807 both give 7, which is "de-de"; 0x0C0C gives 12, which is "fr-fr"; 0x0409 gives "en-us".
std::u16string linkLanguageTag(uint16_t langId) {
  switch (langId & 0x3FF) {
    case 7: return u"de-de";
    case 12: return u"fr-fr";
    default: return u"en-us";
  }
}

namespace {

// The value of t= for a kind whose key comes before l=; empty for the order kinds, whose
// t= follows the language.
const char16_t* leadingKind(LinkKind kind) {
  switch (kind) {
    case LinkKind::Help: return u"help";
    case LinkKind::Home: return u"home";
    case LinkKind::License: return u"license";
    case LinkKind::DownloadRz3mesa: return u"download_rz3mesa";
    case LinkKind::DownloadRz3dorn: return u"download_rz3dorn";
    default: return nullptr;
  }
}

// Each of the three order kinds has a value here. With the five leading kinds, that covers every
// LinkKind, so the else branch below never receives null for a listed kind.
const char16_t* orderKind(LinkKind kind, bool infected) {
  switch (kind) {
    case LinkKind::Order: return infected ? u"order_infected" : u"order_clean";
    case LinkKind::Order2: return infected ? u"order2_infected" : u"order2_clean";
    case LinkKind::Order3: return infected ? u"order3_infected" : u"order3_clean";
    default: return nullptr;
  }
}

}  // namespace

// Help, langId 0x040C, refer "x" gives serviceBase + "p=rz3mesa&v=1.0&t=help&l=fr-fr&refer=x".
// Order with infected true gives serviceBase + "p=rz3mesa&v=1.0&l=en-us&t=order_infected" for
// English and an empty refer.
std::u16string redirectLinkAddress(std::u16string_view serviceBase, LinkKind kind,
                                   uint16_t langId, std::u16string_view refer, bool infected) {
  std::u16string address(serviceBase);
  address += u"p=rz3mesa&v=1.0";
  if (const char16_t* leading = leadingKind(kind)) {
    address += u"&t=";
    address += leading;
    address += u"&l=";
    address += linkLanguageTag(langId);
  } else {
    address += u"&l=";
    address += linkLanguageTag(langId);
    address += u"&t=";
    address += orderKind(kind, infected);
  }
  if (!refer.empty()) {
    address += u"&refer=";
    address += refer;
  }
  return address;
}

// The second call runs only after the first reports failure, so a successful open is never
// repeated.
bool openWithOneRetry(ShellOpen& shell, const std::u16string& address) {
  if (shell.open(address)) return true;
  return shell.open(address);
}

}  // namespace vorunda
