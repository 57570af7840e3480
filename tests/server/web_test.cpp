// Text conversions, the reply body, the redirect table and the pages.
#include <gtest/gtest.h>

#include "server/lookup_reply.h"
#include "server/web_pages.h"
#include "server/web_text.h"

namespace vorunda::server {
namespace {

// Each case gives a UTF-8 input, whether conversion must succeed, and the expected Windows-1252
// bytes. The output is compared only on success, so the refused cases set no rule for what is left
// in out.
TEST(WebText, ConvertsToWindows1252OrRefuses) {
  struct Case {
    const char* utf8;
    bool ok;
    const char* ansi;
  } cases[] = {
      {"Trojan.Win32.A", true, "Trojan.Win32.A"},
      {"D\xC3\xA9mo", true, "D\xE9mo"},          // é, Latin-1 range
      {"\xE2\x82\xAC", true, "\x80"},            // €
      {"\xC5\x92", true, "\x8C"},                // Œ
      {"\xC5\xB8", true, "\x9F"},                // Ÿ
      {"\xC2\x81", false, ""},                   // U+0081: unassigned in Windows-1252
      {"\xE4\xB8\xAD", false, ""},               // 中
      {"\xC3", false, ""},                       // truncated sequence
      {"\xC0\xAF", false, ""},                   // overlong
      {"\xED\xA0\x80", false, ""},               // surrogate
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(utf8ToWindows1252(c.utf8, out), c.ok) << c.utf8;
    if (c.ok) {
      EXPECT_EQ(out, c.ansi) << c.utf8;
    }
  }
}

// percentDecode leaves a malformed escape (a trailing "%", non-hex digits, a lone "%4") as literal
// text and keeps "+" as "+". Decoded bytes stay bytes: "%C3%A9" gives the two UTF-8 bytes, not a
// converted character.
TEST(WebText, PercentDecodesAndEscapes) {
  EXPECT_EQ(percentDecode("Trojan.Win32.A"), "Trojan.Win32.A");
  EXPECT_EQ(percentDecode("a%20b%3Cc%3e"), "a b<c>");
  EXPECT_EQ(percentDecode("D%C3%A9mo"), "D\xC3\xA9mo");
  EXPECT_EQ(percentDecode("100%"), "100%");
  EXPECT_EQ(percentDecode("%zz%4"), "%zz%4");
  EXPECT_EQ(percentDecode("a+b"), "a+b");
  // htmlEscape replaces all five of < > & " and the single quote, the last as the numeric form
  // &#39;.
  EXPECT_EQ(htmlEscape("<script>alert('x')</script> & \"q\""),
            "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;");
}

// The 300-character name comes out cut to 255 characters. Section 9, whose only name has no
// Windows-1252 form, loses its "[9]" header as well as its line. Every line ends in CR LF.
TEST(LookupReply, WritesSectionsWithTheirNamesInWindows1252) {
  std::vector<SectionMatch> matches = {
      {2, {"Backdoor.Win32.D\xC3\xA9mo", "Trojan.Win32.A"}},
      {7, {std::string(300, 'x')}},
      {9, {"\xE4\xB8\xAD"}},  // no Windows-1252 form: the section gets no line at all
  };
  std::string body;
  EXPECT_EQ(composeLookupReply(matches, body), 3u);
  EXPECT_EQ(body, "[2]\r\nfound=Backdoor.Win32.D\xE9mo\r\nfound=Trojan.Win32.A\r\n[7]\r\nfound=" +
                      std::string(255, 'x') + "\r\n");
  // An empty match list replaces whatever body held with an empty string and returns 0.
  EXPECT_EQ(composeLookupReply({}, body), 0u);
  EXPECT_EQ(body, "");
}

// "kind=target" applies to every language and "kind:lang=target" to one; the language part matches
// in any case (FR-FR configured, fr-fr looked up). A language with no entry of its own falls back
// to the kind's general entry, and a kind with no entry at all gets the built-in path
// /pages/<lang>/<kind>.
TEST(RedirectTable, PicksTheConfiguredPageByKindAndLanguage) {
  RedirectTable table;
  std::string error;
  ASSERT_TRUE(table.configure("help=https://example.org/help", error)) << error;
  ASSERT_TRUE(table.configure("help:de-de=https://example.org/hilfe", error)) << error;
  ASSERT_TRUE(table.configure("order_infected:FR-FR=/pages/fr-fr/order_clean", error)) << error;
  EXPECT_EQ(table.target("help", "de-de"), "https://example.org/hilfe");
  EXPECT_EQ(table.target("help", "fr-fr"), "https://example.org/help");
  EXPECT_EQ(table.target("order_infected", "fr-fr"), "/pages/fr-fr/order_clean");
  EXPECT_EQ(table.target("order_infected", "en-us"), "/pages/en-us/order_infected");

  // Refused: no "=", an unknown kind, es-es (which pageLanguage also maps to en-us), a scheme
  // other than https, a scheme-relative "//", a space, and javascript:.
  const char* bad[] = {"help", "nohelp=https://x", "help:es-es=https://x", "help=ftp://x", "help=//evil.example",
                       "help=https://a b", "help=javascript:alert(1)"};
  for (const char* b : bad) EXPECT_FALSE(table.configure(b, error)) << b;

  // A supported language is lowered; anything else, the empty string included, becomes en-us.
  EXPECT_EQ(pageLanguage("DE-DE"), "de-de");
  EXPECT_EQ(pageLanguage("es-es"), "en-us");
  EXPECT_EQ(pageLanguage(""), "en-us");
}

// The lang attribute is the first two letters of the language. The translation check relies on
// en-us coming first in kPageLanguages: a language listed before it is compared with an empty
// string and passes regardless.
TEST(WebPages, EveryKindHasAPageInEveryLanguage) {
  for (const char* kind : kRedirectKinds) {
    std::string english;
    for (const char* lang : kPageLanguages) {
      const std::string html = defaultPageHtml(kind, lang);
      EXPECT_NE(html.find("<html lang=\"" + std::string(lang).substr(0, 2) + "\">"), std::string::npos) << kind;
      EXPECT_NE(html.find("<h1>"), std::string::npos) << kind << " " << lang;
      if (std::string(lang) == "en-us") english = html;
      else EXPECT_NE(html, english) << kind << " " << lang << " is not translated";
    }
  }
}

// The name, description and signature name must all come out escaped, while the German labels show
// that risk 2 and DigestKind::Sig2 are rendered in the requested language. notInEncyclopediaHtml
// must escape the name it is given in the same way.
TEST(WebPages, EscapesEverythingFromTheStore) {
  MalwareInfo info;
  info.name = "<img src=x onerror=alert(1)>";
  info.risk = 2;
  info.description = "Steals <b>cookies</b> & more";
  info.signatures = {{info.name, DigestKind::Sig2, "0123456789abcdef0123456789abcdef"}};
  const std::string html = encyclopediaPageHtml(info, "de");
  EXPECT_EQ(html.find("<img"), std::string::npos);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_NE(html.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
  EXPECT_NE(html.find("mittleres Risiko"), std::string::npos);
  EXPECT_NE(html.find("MD5 der ganzen Datei"), std::string::npos);
  const std::string missing = notInEncyclopediaHtml("<script>", "fr");
  EXPECT_EQ(missing.find("<script>"), std::string::npos);
  EXPECT_NE(missing.find("&lt;script&gt;"), std::string::npos);
}

}  // namespace
}  // namespace vorunda::server
