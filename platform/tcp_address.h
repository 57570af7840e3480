// The address a TcpConnection connects to, resolved the same way on both platforms: the
// first IPv4 address getaddrinfo gives for a host name and a port, for a TCP stream.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <sys/socket.h>
#endif

#include <string>

namespace vorunda {

// getaddrinfo's list for one host and port, released when the object goes away.
class TcpAddress {
 public:
  // Resolves `host` with getaddrinfo (service `port`, hints AF_INET, SOCK_STREAM,
  // IPPROTO_TCP, no flags); resolved() tells whether it gave an address.
  TcpAddress(const std::string& host, const std::string& port);
  ~TcpAddress();
  TcpAddress(const TcpAddress&) = delete;
  TcpAddress& operator=(const TcpAddress&) = delete;

  bool resolved() const { return first_ != nullptr; }
  // The first address returned; only when resolved().
  const addrinfo& first() const { return *first_; }

 private:
  addrinfo* first_ = nullptr;
};

}  // namespace vorunda
