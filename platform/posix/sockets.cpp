// TcpConnection with BSD sockets, so the exchanges run natively against loopback servers.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/sockets.h"
#include "platform/tcp_address.h"

namespace vorunda {
namespace {

// Milliseconds are split into seconds and microseconds: 1500 gives 1 s and 500000 µs. The
// setsockopt result is not checked.
void setTimeout(int fd, int option, uint32_t milliseconds) {
  timeval limit{};
  limit.tv_sec = milliseconds / 1000;
  limit.tv_usec = (milliseconds % 1000) * 1000;
  setsockopt(fd, SOL_SOCKET, option, &limit, sizeof limit);
}

// connect() that gives up after `milliseconds` (0: wait as long as the system does).
bool connectWithin(int fd, const sockaddr* address, socklen_t length, uint32_t milliseconds) {
  // With no limit the connect blocks for as long as the system allows.
  if (milliseconds == 0) return connect(fd, address, length) == 0;
  int flags = fcntl(fd, F_GETFL, 0);
  // Non-blocking mode makes connect return EINPROGRESS instead of waiting, so poll can bound the
  // wait.
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  bool connected = connect(fd, address, length) == 0;
  if (!connected && errno == EINPROGRESS) {
    pollfd waiting{fd, POLLOUT, 0};
    int ready;
    do {
      // After an interrupt, poll is called again with the full limit.
      ready = poll(&waiting, 1, int(milliseconds));
    } while (ready < 0 && errno == EINTR);
    int error = 0;
    socklen_t errorLength = sizeof error;
    // Writability alone does not mean success: SO_ERROR gives the connect's outcome. ready 0 means
    // the limit passed.
    connected = ready == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) == 0 &&
                error == 0;
  }
  // The original flags are restored, so later sends and receives block, bounded only by the socket
  // time-outs.
  fcntl(fd, F_SETFL, flags);
  return connected;
}

}  // namespace

bool startSocketLibrary() { return true; }
void stopSocketLibrary() {}

ConnectResult TcpConnection::open(const std::string& host, const std::string& port,
                                  const SocketTimeouts& timeouts, int& errorCode) {
  // Any earlier socket is closed first, so on every failure the object holds no socket.
  close();
  int fd = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (fd < 0) {
    errorCode = errno;
    return ConnectResult::noSocket;
  }
  bool connected;
  {
    // The block scope ends the TcpAddress's life, which releases the address list before the
    // function continues.
    const TcpAddress address(host, port);
    if (!address.resolved()) {
      ::close(fd);
      return ConnectResult::noAddress;
    }
    connected = connectWithin(fd, address.first().ai_addr, address.first().ai_addrlen,
                              timeouts.connectMilliseconds);
  }
  if (!connected) {
    ::close(fd);
    return ConnectResult::notConnected;
  }
  if (timeouts.receiveMilliseconds != 0) {
    // The send time-out reuses receiveMilliseconds, as the header describes.
    setTimeout(fd, SO_RCVTIMEO, timeouts.receiveMilliseconds);
    setTimeout(fd, SO_SNDTIMEO, timeouts.receiveMilliseconds);
  }
  // The descriptor is stored only once connected, so isOpen is true only for a connected socket.
  handle_ = uintptr_t(fd);
  return ConnectResult::connected;
}

long TcpConnection::sendBytes(const void* data, size_t length) {
  if (!isOpen()) return -1;
  // MSG_NOSIGNAL turns a send to a closed peer into -1 instead of a SIGPIPE.
  return long(send(int(handle_), data, length, MSG_NOSIGNAL));
}

long TcpConnection::receive(void* buffer, size_t capacity) {
  if (!isOpen()) return -1;
  ssize_t received;
  do {
    // Interrupted receives are retried; an expired SO_RCVTIMEO returns -1.
    received = recv(int(handle_), buffer, capacity, 0);
  } while (received < 0 && errno == EINTR);
  return long(received);
}

long TcpConnection::receiveWithin(void* buffer, size_t capacity, uint32_t milliseconds) {
  if (!isOpen()) return -1;
  if (milliseconds != 0) {
    pollfd waiting{int(handle_), POLLIN, 0};
    int ready;
    do {
      // poll takes an int, so limits above INT_MAX are clamped to it.
      ready = poll(&waiting, 1, milliseconds > uint32_t(INT_MAX) ? INT_MAX : int(milliseconds));
    } while (ready < 0 && errno == EINTR);
    // Zero ready means the time passed. A hang-up or error also ends the wait with one ready
    // descriptor, and the receive that follows then reports 0 or -1.
    if (ready == 0) return kTimedOut;
    if (ready < 0) return -1;
  }
  return receive(buffer, capacity);
}

void TcpConnection::close() {
  if (!isOpen()) return;
  ::close(int(handle_));
  // Resetting to kNone makes a second close, or the destructor after close, do nothing.
  handle_ = kNone;
}

}  // namespace vorunda
