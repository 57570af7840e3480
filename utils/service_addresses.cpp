// The services' addresses from CONFIG and the -u switch.
#include "utils/service_addresses.h"

#include "utils/text.h"

namespace vorunda {

bool parseUpdateServer(std::string_view configured, UpdateServerAddress& address) {
  std::string_view host = configured;
  std::string_view port;
  // The last colon splits, so "h:8080" gives host "h" and port "8080".
  size_t colon = configured.rfind(':');
  if (colon != std::string_view::npos) {
    host = configured.substr(0, colon);
    port = configured.substr(colon + 1);
  }
  if (host.empty()) return false;
  unsigned long number = 80;
  if (!port.empty()) {
    // More than five digits is refused before accumulating, so the number stays below 100,000 and
    // cannot wrap.
    if (port.size() > 5) return false;
    number = 0;
    for (char c : port) {
      if (c < '0' || c > '9') return false;
      number = number * 10 + unsigned(c - '0');
    }
    if (number == 0 || number > 65535) return false;
  }
  // `address` is written only after every check has passed.
  address.host.assign(host);
  address.port = std::to_string(number);
  address.hostHeader = address.host;
  // Port 8080 gives the header "h:8080"; port 80, written or not, gives "h".
  if (number != 80) address.hostHeader += ":" + address.port;
  return true;
}

ServiceEndpoints resolveServiceEndpoints(const ServiceAddresses& configured,
                                         std::string_view serverOverride) {
  ServiceEndpoints endpoints;
  if (!serverOverride.empty()) {
    const std::u16string origin = u"http://" + fromAscii(serverOverride);
    // The override text itself becomes the update server text parsed below.
    endpoints.updateServerText.assign(serverOverride);
    endpoints.redirectBase = origin + u"/redirect?";
    endpoints.encyclopediaBase = origin;
  } else {
    endpoints.updateServerText = toUtf8(configured.updateServer);
    endpoints.redirectBase = configured.redirectUrl;
    endpoints.encyclopediaBase = configured.encyclopediaUrl;
    // Only the encyclopedia base loses trailing slashes; the redirect base is kept as configured.
    while (!endpoints.encyclopediaBase.empty() && endpoints.encyclopediaBase.back() == u'/')
      endpoints.encyclopediaBase.pop_back();
  }
  // When parsing fails, updateServer keeps its default empty host and port "80".
  endpoints.updateServerUsable =
      parseUpdateServer(endpoints.updateServerText, endpoints.updateServer);
  return endpoints;
}

}  // namespace vorunda
