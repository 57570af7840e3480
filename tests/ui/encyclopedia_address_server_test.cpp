// The encyclopedia address the results list opens for a name, asked of a running update
// server: every name, also with blanks, '#', '&', '%', '+' or letters outside ASCII,
// reaches its own page and the page shows that name.
#include <gtest/gtest.h>

#include <string>

#include "utils/service_addresses.h"
#include "utils/text.h"
#include "server/server_test_support.h"
#include "server/web_text.h"
#include "ui/list_view_model.h"

namespace vorunda::server {
namespace {

using testing::Client;
using testing::fakeDigest;
using testing::Reply;
using testing::RunningServer;

TEST(EncyclopediaAddressOnServer, EveryNameReachesItsPage) {
  RunningServer server;
  ASSERT_GT(server.port(), 0) << server.error();
  struct Case {
    const char* storedName;  // as the server's store holds it
    DetectionSource source;  // the list adds "Adware.Win32." for traces
    const char* listedName;  // as the detection list holds it
    uint16_t langId;
  } cases[] = {
      {"Trojan.Win32.Plain", DetectionSource::File, "Trojan.Win32.Plain", 0x0409},
      {"Trojan.Win32.Two Words", DetectionSource::File, "Trojan.Win32.Two Words", 0x0409},
      {"Worm.Win32.Mal#1", DetectionSource::File, "Worm.Win32.Mal#1", 0x0407},
      {"Adware.Win32.Tom&Jerry", DetectionSource::Trace, "Tom&Jerry", 0x040C},
      {"Trojan.Win32.100%Evil", DetectionSource::File, "Trojan.Win32.100%Evil", 0x0409},
      {"Trojan.Win32.C++Bot", DetectionSource::File, "Trojan.Win32.C++Bot", 0x0409},
      {"Adware.Win32.D\xC3\xA4mon L\xC3\xBC" "fter", DetectionSource::Trace, "D\xC3\xA4mon L\xC3\xBC" "fter", 0x0407},
  };
  int seed = 1;
  std::string error;
  for (const Case& c : cases)
    ASSERT_TRUE(server.store().addSignatures(c.storedName, "", {{"", DigestKind::Sig8, fakeDigest(seed++, 40)}}, error))
        << error;

  const ServiceAddresses configured{u"", u"", u"http://www.vorunda.example"};
  const std::u16string base =
      resolveServiceEndpoints(configured, "127.0.0.1:" + std::to_string(server.port())).encyclopediaBase;
  const std::string prefix = "http://127.0.0.1:" + std::to_string(server.port());
  Client client(server.port());
  for (const Case& c : cases) {
    const std::string address = toUtf8(encyclopediaAddress(base, c.langId, c.source, fromUtf8(c.listedName)));
    ASSERT_EQ(address.compare(0, prefix.size(), prefix), 0) << address;
    const std::string target = address.substr(prefix.size());
    ASSERT_TRUE(client.send("GET " + target + " HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    Reply reply;
    ASSERT_TRUE(client.receive(reply)) << target;
    EXPECT_EQ(reply.status, 200) << target;
    EXPECT_NE(reply.body.find("<h1 id=\"name\">" + htmlEscape(c.storedName) + "</h1>"), std::string::npos)
        << target << "\n" << reply.body;
  }
}

}  // namespace
}  // namespace vorunda::server
