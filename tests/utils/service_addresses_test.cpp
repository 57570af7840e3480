// Where the services are: the update server's address from its text, and the one rule of
// the -u switch for all three services.
#include "utils/service_addresses.h"

#include <gtest/gtest.h>

#include "utils/text.h"

namespace vorunda {
namespace {

// The configured update server is "config.example", with no port. The redirect and encyclopedia
// texts sit on another host, so each test below can tell configured values from values built out
// of the switch.
const ServiceAddresses kConfigured{u"config.example", u"http://www.vorunda.example/redirect?",
                                   u"http://www.vorunda.example"};

TEST(ServiceAddresses, UpdateServerFromTheConfiguredText) {
  struct Case {
    const char* configured;
    bool usable;
    const char* host;
    const char* port;
    // The text expected for the HTTP Host header.
    const char* hostHeader;
  };
  const Case cases[] = {
      {"updates.example", true, "updates.example", "80", "updates.example"},
      {"updates.example:80", true, "updates.example", "80", "updates.example"},
      {"127.0.0.1:8080", true, "127.0.0.1", "8080", "127.0.0.1:8080"},
      {"host:", true, "host", "80", "host"},
      {"", false, "", "", ""},
      {":8080", false, "", "", ""},
      {"host:0", false, "", "", ""},
      {"host:65536", false, "", "", ""},
      {"host:80a", false, "", "", ""},
      {"host:123456", false, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configured);
    UpdateServerAddress address;
    // This marker shows that a refused text leaves the address as it was.
    address.host = "untouched";
    ASSERT_EQ(parseUpdateServer(c.configured, address), c.usable);
    if (!c.usable) {
      EXPECT_EQ(address.host, "untouched");
      continue;
    }
    EXPECT_EQ(address.host, c.host);
    EXPECT_EQ(address.port, c.port);
    EXPECT_EQ(address.hostHeader, c.hostHeader);
  }
}

// An empty switch text means no switch, so the configured server is used. A switch replaces both
// its host and its port.
TEST(ServiceAddresses, TheSwitchWinsOverConfig) {
  ServiceEndpoints plain = resolveServiceEndpoints(kConfigured, "");
  ASSERT_TRUE(plain.updateServerUsable);
  EXPECT_EQ(plain.updateServer.hostHeader, "config.example");
  ServiceEndpoints switched = resolveServiceEndpoints(kConfigured, "10.0.0.1:8080");
  ASSERT_TRUE(switched.updateServerUsable);
  EXPECT_EQ(switched.updateServer.host, "10.0.0.1");
  EXPECT_EQ(switched.updateServer.port, "8080");
}

TEST(ServiceAddresses, RedirectServiceFollowsTheServerSwitch) {
  const std::u16string kBase = kConfigured.redirectUrl;
  EXPECT_EQ(toUtf8(resolveServiceEndpoints(kConfigured, "").redirectBase), toUtf8(kBase));
  EXPECT_EQ(toUtf8(resolveServiceEndpoints(kConfigured, "127.0.0.1:8080").redirectBase),
            "http://127.0.0.1:8080/redirect?");
  EXPECT_EQ(toUtf8(resolveServiceEndpoints(kConfigured, "update.example").redirectBase),
            "http://update.example/redirect?");
}

TEST(ServiceAddresses, EncyclopediaBaseFromConfigOrTheServerSwitch) {
  const auto base = [](const char16_t* configuredUrl, std::string_view serverOverride) {
    ServiceAddresses configured = kConfigured;
    configured.encyclopediaUrl = configuredUrl;
    return toUtf8(resolveServiceEndpoints(configured, serverOverride).encyclopediaBase);
  };
  EXPECT_EQ(base(u"http://www.vorunda.example", ""), "http://www.vorunda.example");
  EXPECT_EQ(base(u"http://www.vorunda.example/", ""), "http://www.vorunda.example");
  EXPECT_EQ(base(u"http://www.vorunda.example", "127.0.0.1:8080"), "http://127.0.0.1:8080");
  EXPECT_EQ(base(u"http://www.vorunda.example", "updates.local"), "http://updates.local");
}

// An unusable address is named as it was chosen, so that a message can quote it; the
// switch's text is chosen even when CONFIG's would do.
TEST(ServiceAddresses, UnusableAddressKeepsTheChosenText) {
  // Port 0 makes the switch unusable, yet its text is kept for the message and the host stays
  // empty. The configured server is not used in its place.
  const ServiceEndpoints badSwitch = resolveServiceEndpoints(kConfigured, "host:0");
  EXPECT_FALSE(badSwitch.updateServerUsable);
  EXPECT_EQ(badSwitch.updateServerText, "host:0");
  EXPECT_EQ(badSwitch.updateServer.host, "");
  ServiceAddresses noServer = kConfigured;
  noServer.updateServer = u":8080";
  const ServiceEndpoints badConfig = resolveServiceEndpoints(noServer, "");
  EXPECT_FALSE(badConfig.updateServerUsable);
  EXPECT_EQ(badConfig.updateServerText, ":8080");
  // A usable switch makes up for an unusable configured server.
  EXPECT_TRUE(resolveServiceEndpoints(noServer, "10.0.0.1:8080").updateServerUsable);
}

}  // namespace
}  // namespace vorunda
