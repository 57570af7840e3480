// The redirect table, the default pages and the encyclopedia pages. Every text that comes
// from a request or the store is HTML-escaped before it is written into a page.
#include "server/web_pages.h"

#include "server/web_text.h"

namespace vorunda::server {
namespace {

// Lowers only the ASCII letters A to Z. Every other byte, including the bytes of multibyte UTF-8
// characters, is copied unchanged. The string is taken by value, so the caller's copy is not
// modified.
std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Gives the column of the three-language tables: 0 English, 1 German, 2 French. Both the
// five-character tags and the two-letter forms are accepted. The match is case-sensitive, so
// "DE-DE", "en-us" and any unknown value all give 0.
int languageIndex(const std::string& lang) {
  if (lang == "de-de" || lang == "de") return 1;
  if (lang == "fr-fr" || lang == "fr") return 2;
  return 0;
}

// One default page. Its title and body arrays are indexed by languageIndex, in the order English,
// German, French.
struct PageText {
  const char* kind;
  const char* title[3];
  const char* body[3];
};

// Holds one entry per base link kind. The order2_ and order3_ kinds have no entries of their own;
// pageText folds them onto the order_ entries.
constexpr PageText kPages[] = {
    {"help",
     {"Vorunda help", "Vorunda-Hilfe", "Aide de Vorunda"},
     {"Press Start to check this PC. Vorunda looks for known malware traces and asks the update server "
      "about every program loaded in memory. The results list shows what was found; click a name to read "
      "about it.",
      "Klicken Sie auf Start, um diesen PC zu prüfen. Vorunda sucht nach bekannten Spuren von Schadsoftware "
      "und fragt den Update-Server nach jedem geladenen Programm. Die Ergebnisliste zeigt die Funde; ein Klick "
      "auf einen Namen öffnet seine Beschreibung.",
      "Cliquez sur Démarrer pour vérifier ce PC. Vorunda recherche les traces connues de logiciels "
      "malveillants et interroge le serveur de mise à jour sur chaque programme chargé. La liste des résultats "
      "montre ce qui a été trouvé ; cliquez sur un nom pour en savoir plus."}},
    {"home",
     {"Vorunda", "Vorunda", "Vorunda"},
     {"Vorunda is a quick malware check for Windows PCs.", "Vorunda ist eine schnelle Prüfung von Windows-PCs auf "
      "Schadsoftware.", "Vorunda est une vérification rapide des PC Windows contre les logiciels malveillants."}},
    {"license",
     {"Licence terms", "Lizenzbedingungen", "Conditions de licence"},
     {"Vorunda may be used free of charge to check your own PC. It reads your PC and sends the digests of the "
      "programs in memory, with no personal data, to the update server.",
      "Vorunda darf kostenlos zur Prüfung des eigenen PCs verwendet werden. Es liest Ihren PC und sendet die "
      "Prüfsummen der geladenen Programme ohne persönliche Daten an den Update-Server.",
      "Vorunda peut être utilisé gratuitement pour vérifier votre propre PC. Il lit votre PC et envoie les "
      "empreintes des programmes en mémoire, sans données personnelles, au serveur de mise à jour."}},
    {"download_rz3mesa",
     {"Download the newest Vorunda", "Neueste Vorunda-Version herunterladen", "Télécharger la dernière version de "
      "Vorunda"},
     {"A newer build of Vorunda is available here.", "Eine neuere Version von Vorunda steht hier bereit.",
      "Une version plus récente de Vorunda est disponible ici."}},
    {"download_rz3dorn",
     {"Download the full protection", "Vollständigen Schutz herunterladen", "Télécharger la protection complète"},
     {"Keep your PC protected all the time with the full program.", "Schützen Sie Ihren PC dauerhaft mit dem "
      "vollständigen Programm.", "Protégez votre PC en permanence avec le programme complet."}},
    {"order_infected",
     {"Clean your PC", "PC bereinigen", "Nettoyer votre PC"},
     {"Vorunda found malware on your PC. Order the full program to remove it.",
      "Vorunda hat Schadsoftware auf Ihrem PC gefunden. Bestellen Sie das vollständige Programm, um sie zu "
      "entfernen.",
      "Vorunda a trouvé des logiciels malveillants sur votre PC. Commandez le programme complet pour les "
      "supprimer."}},
    {"order_clean",
     {"Keep your PC clean", "PC sauber halten", "Garder votre PC propre"},
     {"Vorunda found no malware. Order the full program to keep it that way.",
      "Vorunda hat keine Schadsoftware gefunden. Bestellen Sie das vollständige Programm, damit es so bleibt.",
      "Vorunda n'a trouvé aucun logiciel malveillant. Commandez le programme complet pour que cela dure."}},
};

// Searches the table linearly and returns nullptr for a kind it does not hold.
const PageText* pageText(const std::string& kind) {
  // order2_ and order3_ pages share the texts of their order_ kind.
  std::string base = kind;
  // Replaces the first six characters with "order", so "order3_clean" becomes "order_clean". A
  // string shorter than six characters compares unequal and is left alone. A bare "order2" becomes
  // "order", which matches nothing.
  if (base.compare(0, 6, "order2") == 0 || base.compare(0, 6, "order3") == 0) base = "order" + base.substr(6);
  for (const PageText& p : kPages)
    if (base == p.kind) return &p;
  return nullptr;
}

// The title is escaped here, so callers pass it raw. The lang attribute is inserted as given.
std::string pageHead(const std::string& htmlLang, const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"" + htmlLang + "\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
         htmlEscape(title) + "</title>\n</head>\n<body>\n";
}

// Clamps the risk value into three rows: 1 is low, 2 is medium, 3 is high. For example, risk 0
// gives r = 0 (low) and risk 7 gives r = 2 (high). `lang` must be 0 to 2.
const char* riskText(int risk, int lang) {
  static const char* const kText[3][3] = {{"low risk", "geringes Risiko", "risque faible"},
                                          {"medium risk", "mittleres Risiko", "risque moyen"},
                                          {"high risk", "hohes Risiko", "risque élevé"}};
  const int r = risk < 1 ? 0 : risk > 3 ? 2 : risk - 1;
  return kText[r][lang];
}

const char* kindText(DigestKind kind, int lang) {
  static const char* const kText[4][3] = {
      {"MD5 of the first section of the file", "MD5 des ersten Abschnitts der Datei",
       "MD5 de la première section du fichier"},
      {"MD5 of the whole file", "MD5 der ganzen Datei", "MD5 du fichier entier"},
      {"MD5 of the first 61 % of the first section", "MD5 der ersten 61 % des ersten Abschnitts",
       "MD5 des premiers 61 % de la première section"},
      {"SHA-1 of the whole file", "SHA-1 der ganzen Datei", "SHA-1 du fichier entier"}};
  switch (kind) {
    case DigestKind::Sig1: return kText[0][lang];
    case DigestKind::Sig2: return kText[1][lang];
    case DigestKind::Sig3: return kText[2][lang];
    case DigestKind::Sig8: return kText[3][lang];
  }
  // Reached for a DigestKind value outside the four cases. The list item then shows only the
  // separator and the digest.
  return "";
}

}  // namespace

// Exact, case-sensitive match against kRedirectKinds.
bool isRedirectKind(const std::string& kind) {
  for (const char* k : kRedirectKinds)
    if (kind == k) return true;
  return false;
}

// For example, "FR-FR" gives "fr-fr", while "fr" and "de-at" both give "en-us".
std::string pageLanguage(const std::string& tag) {
  const std::string lower = lowerAscii(tag);
  return lower == "de-de" || lower == "fr-fr" ? lower : "en-us";
}

bool RedirectTable::configure(const std::string& assignment, std::string& error) {
  const size_t eq = assignment.find('=');
  if (eq == std::string::npos) {
    error = "page target \"" + assignment + "\" is not KIND=URL or KIND:LANG=URL";
    return false;
  }
  std::string kind = assignment.substr(0, eq);
  const std::string url = assignment.substr(eq + 1);
  std::string lang;
  // Only the part before '=' is searched for ':', so colons in the address, such as a port, are
  // never mistaken for a language.
  if (const size_t colon = kind.find(':'); colon != std::string::npos) {
    lang = lowerAscii(kind.substr(colon + 1));
    kind = kind.substr(0, colon);
    if (lang != "en-us" && lang != "de-de" && lang != "fr-fr") {
      error = "unknown page language \"" + lang + "\" (en-us, de-de, fr-fr)";
      return false;
    }
  }
  if (!isRedirectKind(kind)) {
    error = "unknown page kind \"" + kind + "\"";
    return false;
  }
  const bool web = url.compare(0, 7, "http://") == 0 || url.compare(0, 8, "https://") == 0;
  // A local path needs one leading '/' followed by something other than '/'. A bare "/" is
  // refused, and so is "//host", which a browser would resolve to another host.
  const bool local = url.size() > 1 && url[0] == '/' && url[1] != '/';
  // Also refuses blanks and anything isPrintableUtf8 rejects. The error text names only the prefix
  // rule, whichever test failed.
  if ((!web && !local) || !isPrintableUtf8(url) || url.find(' ') != std::string::npos) {
    error = "page address \"" + url + "\" must start with http://, https:// or /";
    return false;
  }
  // A key without a language covers every language. Configuring the same key again replaces the
  // earlier address.
  targets_[lang.empty() ? kind : kind + ":" + lang] = url;
  return true;
}

// Tries the per-language key first, then the all-language key, then the server's own page. For
// example, with only "help" configured, help in de-de gets that address. Keys are stored lower
// case, so `lang` should already have gone through pageLanguage.
std::string RedirectTable::target(const std::string& kind, const std::string& lang) const {
  if (auto it = targets_.find(kind + ":" + lang); it != targets_.end()) return it->second;
  if (auto it = targets_.find(kind); it != targets_.end()) return it->second;
  // With nothing configured, kind "help" in "fr-fr" gives "/pages/fr-fr/help".
  return "/pages/" + lang + "/" + kind;
}

// Expects the five-character tag. The html lang attribute gets only its first two characters, for
// example "de" from "de-de".
std::string defaultPageHtml(const std::string& kind, const std::string& lang) {
  const int l = languageIndex(lang);
  const PageText* text = pageText(kind);
  // An unknown kind, such as a bare "order2", yields an empty string rather than a page.
  if (text == nullptr) return {};
  return pageHead(lang.substr(0, 2), text->title[l]) + "<h1>" + htmlEscape(text->title[l]) + "</h1>\n<p>" +
         htmlEscape(text->body[l]) + "</p>\n</body>\n</html>\n";
}

// The whole of `lang` goes into the html lang attribute, while languageIndex picks the text
// column. The name and digests come from the store and are escaped.
std::string encyclopediaPageHtml(const MalwareInfo& info, const std::string& lang) {
  const int l = languageIndex(lang);
  static const char* const kRisk[3] = {"Risk", "Risiko", "Risque"};
  static const char* const kDescription[3] = {"Description", "Beschreibung", "Description"};
  static const char* const kFoundBy[3] = {"The quick scan recognises it by", "Die Schnellprüfung erkennt es an",
                                          "La vérification rapide le reconnaît par"};
  std::string html = pageHead(lang, info.name);
  html += "<h1 id=\"name\">" + htmlEscape(info.name) + "</h1>\n";
  html += "<p id=\"risk\">" + std::string(kRisk[l]) + ": " + riskText(info.risk, l) + "</p>\n";
  // The description heading and paragraph are left out entirely when the description is empty.
  if (!info.description.empty())
    html += "<h2>" + std::string(kDescription[l]) + "</h2>\n<p id=\"description\">" + htmlEscape(info.description) +
            "</p>\n";
  html += "<h2>" + std::string(kFoundBy[l]) + "</h2>\n<ul id=\"signatures\">\n";
  // Writes one list item per signature row, naming its digest kind in the page language. An empty
  // row list leaves an empty list.
  for (const SignatureRow& row : info.signatures)
    html += "<li>" + std::string(kindText(row.kind, l)) + ": <code>" + htmlEscape(row.digest) + "</code></li>\n";
  html += "</ul>\n</body>\n</html>\n";
  return html;
}

std::string notInEncyclopediaHtml(const std::string& name, const std::string& lang) {
  const int l = languageIndex(lang);
  static const char* const kTitle[3] = {"Not in the encyclopedia", "Nicht in der Enzyklopädie",
                                        "Absent de l'encyclopédie"};
  static const char* const kText[3] = {"The malware encyclopedia has no entry named",
                                       "Die Enzyklopädie hat keinen Eintrag mit dem Namen",
                                       "L'encyclopédie n'a aucune entrée nommée"};
  // The title and text are fixed strings and are written unescaped. Only the requested name is
  // escaped.
  return pageHead(lang, kTitle[l]) + "<h1>" + kTitle[l] + "</h1>\n<p>" + kText[l] + " <span id=\"name\">" +
         htmlEscape(name) + "</span>.</p>\n</body>\n</html>\n";
}

}  // namespace vorunda::server
