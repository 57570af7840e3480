// Where the update server is: the configured "host[:port]" split into what the
// connection resolves and what the Host header carries.
#pragma once

#include <string>
#include <string_view>

#include "utils/app_settings.h"

namespace vorunda {

struct UpdateServerAddress {
  std::string host;        // passed to the name resolution
  std::string port = "80"; // the service, decimal
  std::string hostHeader;  // the Host header: the host, with ":port" when the port is not 80
};

// Splits "host" or "host:port". Without a port, or with an empty one, the port is 80.
// Returns false, leaving `address` untouched, when the host is empty or the port is not a
// decimal number from 1 to 65535.
bool parseUpdateServer(std::string_view configured, UpdateServerAddress& address);

// The server the program talks to: the -u= switch when it was given, otherwise the CONFIG
// [General] UpdateServer value. False when the chosen text is no usable address.
bool chooseUpdateServer(const AppSettings& settings, std::string_view configuredServer,
                        UpdateServerAddress& address);

}  // namespace vorunda
