// The pages the program opens in the browser: the redirect service that forwards each
// kind of link to its page, the server's own default pages for those kinds, and the
// malware encyclopedia.
#pragma once

#include <map>
#include <string>

#include "server/signature_store.h"

namespace vorunda::server {

// The link kinds the program asks the redirect service for.
constexpr const char* kRedirectKinds[] = {
    "help",          "home",           "license",         "download_rz3mesa", "download_rz3dorn", "order_infected",
    "order_clean",   "order2_infected", "order2_clean",   "order3_infected",  "order3_clean"};
// The languages pages exist in; any other tag is served in English.
constexpr const char* kPageLanguages[] = {"en-us", "de-de", "fr-fr"};

bool isRedirectKind(const std::string& kind);
// "de-de" and "fr-fr" as they are (any letter case), anything else "en-us".
std::string pageLanguage(const std::string& tag);

// Where the redirect service sends each kind: configured addresses by "kind" (every
// language) or "kind:lang" (one language), else the server's own page
// "/pages/<lang>/<kind>".
class RedirectTable {
 public:
  // Takes "KIND=URL" or "KIND:LANG=URL". False with `error` for an unknown kind or
  // language, or an address that is not http(s) or a path on this server.
  bool configure(const std::string& assignment, std::string& error);
  std::string target(const std::string& kind, const std::string& lang) const;

 private:
  std::map<std::string, std::string> targets_;
};

// HTML of the default page of a kind in a language (both checked by the caller).
std::string defaultPageHtml(const std::string& kind, const std::string& lang);

// HTML of the encyclopedia page of `info` in language "en", "de" or "fr".
std::string encyclopediaPageHtml(const MalwareInfo& info, const std::string& lang);
// HTML of the page for a name that the encyclopedia does not hold.
std::string notInEncyclopediaHtml(const std::string& name, const std::string& lang);

}  // namespace vorunda::server
