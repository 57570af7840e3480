/*
 * Implements TcpAddress: the constructor keeps getaddrinfo's list only when the call succeeds with
 * at least one entry, and the destructor frees it.
 */
#include "platform/tcp_address.h"

namespace vorunda {

TcpAddress::TcpAddress(const std::string& host, const std::string& port) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* addresses = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &addresses) != 0 || addresses == nullptr) {
    // Any list handed back alongside a failure is freed here, so first_ stays null and resolved()
    // reports false.
    if (addresses) freeaddrinfo(addresses);
    return;
  }
  first_ = addresses;
}

TcpAddress::~TcpAddress() {
  if (first_) freeaddrinfo(first_);
}

}  // namespace vorunda
