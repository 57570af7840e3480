// The update server's address from the configured text.
#include "lookup/update_server.h"

namespace vorunda {

bool parseUpdateServer(std::string_view configured, UpdateServerAddress& address) {
  std::string_view host = configured;
  std::string_view port;
  // Splits at the last colon, so "a:b:8080" gives host "a:b" and port "8080". "host:" leaves an
  // empty port, which means 80.
  size_t colon = configured.rfind(':');
  if (colon != std::string_view::npos) {
    host = configured.substr(0, colon);
    port = configured.substr(colon + 1);
  }
  if (host.empty()) return false;
  unsigned long number = 80;
  if (!port.empty()) {
    // Limiting the port to five digits keeps `number` at most 99999 before the range check, so the
    // loop cannot overflow.
    if (port.size() > 5) return false;
    number = 0;
    for (char c : port) {
      if (c < '0' || c > '9') return false;
      number = number * 10 + unsigned(c - '0');
    }
    if (number == 0 || number > 65535) return false;
  }
  address.host.assign(host);
  // The port is rebuilt from the number, so "0080" becomes "80" and the Host header then carries
  // no port.
  address.port = std::to_string(number);
  address.hostHeader = address.host;
  if (number != 80) address.hostHeader += ":" + address.port;
  return true;
}

bool chooseUpdateServer(const AppSettings& settings, std::string_view configuredServer,
                        UpdateServerAddress& address) {
  // A non-empty override is used even when it does not parse; there is no fallback to the
  // configured server.
  if (!settings.serverOverride.empty()) return parseUpdateServer(settings.serverOverride, address);
  return parseUpdateServer(configuredServer, address);
}

}  // namespace vorunda
