// Where the maker's services are: the addresses CONFIG gives, and the ones the program
// uses once the -u=HOST[:PORT] switch is applied, resolved once at start-up.
#pragma once

#include <string>
#include <string_view>

namespace vorunda {

// The update server's address: the configured "host[:port]" split into what the
// connection resolves and what the Host header carries.
struct UpdateServerAddress {
  std::string host;        // passed to the name resolution
  std::string port = "80"; // the service, decimal
  std::string hostHeader;  // the Host header: the host, with ":port" when the port is not 80
};

// Splits "host" or "host:port". Without a port, or with an empty one, the port is 80.
// Returns false, leaving `address` untouched, when the host is empty or the port is not a
// decimal number from 1 to 65535.
bool parseUpdateServer(std::string_view configured, UpdateServerAddress& address);

// The addresses of the maker's services, CONFIG [General] UpdateServer (host, optionally
// ":port"), RedirectUrl (up to and including its "?") and EncyclopediaUrl (scheme and
// host). Start-up needs the update server before the skin is loaded.
struct ServiceAddresses {
  std::u16string updateServer, redirectUrl, encyclopediaUrl;
};

// The services as the program reaches them.
struct ServiceEndpoints {
  bool updateServerUsable = false;   // false: the chosen text is no address
  UpdateServerAddress updateServer;  // the default address when not usable
  std::string updateServerText;      // the chosen text, for messages naming it
  std::u16string redirectBase;       // the redirect service up to and including its "?"
  std::u16string encyclopediaBase;   // scheme and host of the pages, no trailing slash
};

// The one rule of the -u switch. With `serverOverride` empty: CONFIG's update server,
// RedirectUrl as it stands, EncyclopediaUrl without trailing slashes. With it, all three
// services are served by that host and port: the update server HOST:PORT, the redirect
// service "http://HOST:PORT/redirect?" and the pages "http://HOST:PORT".
ServiceEndpoints resolveServiceEndpoints(const ServiceAddresses& configured,
                                         std::string_view serverOverride);

}  // namespace vorunda
