// The settings phase with a stand-in for the operating system.
#include <gtest/gtest.h>

#include "app/settings_phase.h"
#include "resources/shipped_data.h"
#include "resources/skin_config.h"
#include "utils/text.h"

namespace vorunda {
namespace {

// fileVersion answers only for the path modulePath returns, so the phase gets a version only by
// asking about its own module. ms and ls hold the two 32-bit halves of the version.
class FakeSystem : public SystemInfo {
 public:
  std::u16string path = u"C:\\Tools\\Vorunda.exe";
  bool hasVersion = true;
  uint32_t ms = 0x00010000, ls = 0x00000004;
  bool versionOk = true;
  uint32_t major = 6, minor = 1;
  // 0x0407 maps to the tag "de" in the locale table.
  uint16_t lang = 0x0407;

  std::u16string modulePath() override { return path; }
  bool fileVersion(const std::u16string& p, uint32_t& m, uint32_t& l) override {
    if (!hasVersion || p != path) return false;
    m = ms;
    l = ls;
    return true;
  }
  bool osVersion(uint32_t& a, uint32_t& b) override {
    if (!versionOk) return false;
    a = major;
    b = minor;
    return true;
  }
  uint16_t userDefaultLangId() override { return lang; }
};

TEST(SettingsPhase, FillsFromSystemThenCommandLine) {
  FakeSystem system;
  AppSettings settings;
  settings.refer = u"left over";
  runSettingsPhase(settings, system, "-l=fr-fr -d");
  EXPECT_EQ(settings.versionText, u"1.0.0.4");
  EXPECT_EQ(settings.osMajor, 6u);
  EXPECT_EQ(settings.osMinor, 1u);
  EXPECT_TRUE(settings.isWindows7);
  EXPECT_EQ(settings.langId, 0x040C);     // French interface
  EXPECT_EQ(settings.localeTag, u"de");   // but the tag of the system's German
  EXPECT_TRUE(settings.debugDump);
  EXPECT_TRUE(settings.refer.empty());    // the record starts afresh
}

// 0xFFFF0002 and 0x00030004 give "65535.2.3.4", each 16-bit field printed in full decimal.
// isWindows7 stays false for 6.0, 6.2, 10.0 and 5.1, the versions around the 6.1 of the first
// test.
TEST(SettingsPhase, VersionFieldsAndWindowsSeven) {
  FakeSystem system;
  system.ms = 0xFFFF0002;
  system.ls = 0x00030004;
  const std::pair<uint32_t, uint32_t> versions[] = {{6, 0}, {6, 2}, {10, 0}, {5, 1}};
  for (auto [major, minor] : versions) {
    system.major = major;
    system.minor = minor;
    AppSettings settings;
    runSettingsPhase(settings, system, "");
    EXPECT_FALSE(settings.isWindows7) << major << "." << minor;
    EXPECT_EQ(settings.versionText, u"65535.2.3.4");
  }
}

TEST(SettingsPhase, MissingVersionResourceAndUnknownLanguage) {
  FakeSystem system;
  system.hasVersion = false;
  system.versionOk = false;
  system.lang = 0x0452;
  AppSettings settings;
  runSettingsPhase(settings, system, "-l=de-de -u=10.0.0.1:8080");
  EXPECT_EQ(settings.versionText, u"0.0.0.0");
  EXPECT_EQ(settings.osMajor, 0u);
  EXPECT_FALSE(settings.isWindows7);
  EXPECT_EQ(settings.localeTag, u"");
  EXPECT_EQ(settings.langId, 0x0407);
  EXPECT_EQ(settings.serverOverride, "10.0.0.1:8080");
}

// The interface language comes from -l and the locale tag from the system; without -d the debug
// dump stays off.
TEST(SettingsPhase, EnglishSystemKeepsItsTagUnderGermanSwitch) {
  FakeSystem system;
  system.lang = 0x0409;
  AppSettings settings;
  runSettingsPhase(settings, system, "-l=de-de");
  EXPECT_EQ(settings.localeTag, u"en-us");
  EXPECT_EQ(settings.langId, 0x0407);
  EXPECT_FALSE(settings.debugDump);
}

// The -u switch on the command line reaches all three services; without it, CONFIG's
// addresses are used.
TEST(SettingsPhase, ServicesResolvedFromConfigOrTheSwitch) {
  ServiceAddresses configured;
  // The shipped CONFIG addresses serve as the expected values for the run without -u.
  loadServiceAddresses(shippedResources(), configured);
  ASSERT_FALSE(configured.updateServer.empty());
  FakeSystem system;
  AppSettings settings;
  runSettingsPhase(settings, system, "-l=de-de");
  resolveServices(settings, shippedResources());
  EXPECT_TRUE(settings.services.updateServerUsable);
  EXPECT_EQ(settings.services.updateServerText, toUtf8(configured.updateServer));
  EXPECT_EQ(settings.services.redirectBase, configured.redirectUrl);
  EXPECT_FALSE(settings.services.encyclopediaBase.empty());

  // The same settings record goes through the phase again. The -u address then stands for the
  // update server, the redirect base and the encyclopedia base alike.
  runSettingsPhase(settings, system, "-u=127.0.0.1:8080 -d");
  resolveServices(settings, shippedResources());
  EXPECT_TRUE(settings.services.updateServerUsable);
  EXPECT_EQ(settings.services.updateServer.hostHeader, "127.0.0.1:8080");
  EXPECT_EQ(toUtf8(settings.services.redirectBase), "http://127.0.0.1:8080/redirect?");
  EXPECT_EQ(toUtf8(settings.services.encyclopediaBase), "http://127.0.0.1:8080");
}

}  // namespace
}  // namespace vorunda
