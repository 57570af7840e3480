// The addresses of the maker's redirect service that the program opens in the browser:
// help, home, licence terms, downloads and the order pages, each with the product code,
// the fixed version, the link kind, the language tag and the optional referrer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorunda {

class ShellOpen;

enum class LinkKind {
  Help,
  Home,
  License,
  DownloadRz3mesa,  // the update prompt at start-up
  DownloadRz3dorn,  // exit choice 2, second page
  Order,            // the order button of the results page
  Order2,           // exit choice 1
  Order3,           // exit choice 2, first page
};

// "de-de" when the primary language (low 10 bits) of `langId` is German (7), "fr-fr" when
// it is French (12), "en-us" for every other language.
std::u16string linkLanguageTag(uint16_t langId);

// The whole address: `serviceBase` (up to and including its "?"), the query of `kind` in
// the language of `langId` and, when `refer` is not empty, "&refer=" and `refer` exactly
// as given (no escaping). `infected` chooses the _infected or _clean form of the order
// kinds and is ignored by the others. The address is not cut, whatever the length of
// `refer`.
std::u16string redirectLinkAddress(std::u16string_view serviceBase, LinkKind kind,
                                   uint16_t langId, std::u16string_view refer, bool infected);

// Opens `address`; when the shell reports failure, makes the same call once more and
// ignores its result. Returns whether the first or the second call succeeded.
bool openWithOneRetry(ShellOpen& shell, const std::u16string& address);

}  // namespace vorunda
