// The encyclopedia and a redirect target as a real browser renders them: headless
// Chromium loads the page from the running server and dumps its DOM.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "server_test_support.h"

namespace vorunda::server {
namespace {

// The browser the build found (cmake/VorundaTools.cmake); empty when it found none.
constexpr const char* kChromium = VORUNDA_CHROMIUM;

// The DOM after loading `url`, or an empty text when the browser fails.
std::string dumpDom(const std::string& url) {
  testing::TempDir profile;
  const std::string command = std::string("timeout 90 ") + kChromium +
                              " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
                              " --disable-background-networking --disable-component-update --disable-sync"
                              " --user-data-dir=" + profile.path().string() + " --dump-dom '" + url +
                              "' 2>/dev/null";
  std::string dom;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return dom;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) dom.append(buffer, n);
  ::pclose(p);
  return dom;
}

class PagesInBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    // The install step provides the browser, so its absence is a broken machine, not a
    // reason to skip.
    ASSERT_TRUE(kChromium[0] != '\0' && std::filesystem::exists(kChromium))
        << "headless Chromium is not installed (scripts/install-deps.sh installs it)";
    ASSERT_GT(server_.port(), 0) << server_.error();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(server_.port()); }
  testing::RunningServer server_;
};

TEST_F(PagesInBrowser, EncyclopediaPageShowsAnHtmlNameAsText) {
  std::string error;
  ASSERT_TRUE(server_.store().addSignatures("Trojan.Win32.<b id=\"injected\">Bold</b>", "Sends <i>spam</i>.",
                                            {{"", DigestKind::Sig2, testing::fakeDigest(1, 32)}}, error))
      << error;
  const std::string dom = dumpDom(base() + "/en/malware/?Trojan.Win32.%3Cb%20id=%22injected%22%3EBold%3C/b%3E");
  ASSERT_NE(dom.find("</html>"), std::string::npos) << "the page did not load:\n" << dom;
  // The name is the heading's text; no element came out of it.
  EXPECT_NE(dom.find("<h1 id=\"name\">Trojan.Win32.&lt;b id=\"injected\"&gt;Bold&lt;/b&gt;</h1>"), std::string::npos)
      << dom;
  EXPECT_EQ(dom.find("<b id=\"injected\">"), std::string::npos) << dom;
  EXPECT_NE(dom.find("Sends &lt;i&gt;spam&lt;/i&gt;."), std::string::npos) << dom;
  EXPECT_NE(dom.find("high risk"), std::string::npos) << dom;
}

TEST_F(PagesInBrowser, RedirectLeadsToTheGermanHelpPage) {
  const std::string dom = dumpDom(base() + "/redirect/?p=rz3mesa&v=1.0&t=help&l=de-de&refer=vorunda");
  ASSERT_NE(dom.find("</html>"), std::string::npos) << "the page did not load:\n" << dom;
  EXPECT_NE(dom.find("<title>Vorunda-Hilfe</title>"), std::string::npos) << dom;
  EXPECT_NE(dom.find("<html lang=\"de\">"), std::string::npos) << dom;
}

}  // namespace
}  // namespace vorunda::server
