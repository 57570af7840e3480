// TcpConnection with Winsock 2: socket, getaddrinfo, connect, send, recv, closesocket.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/sockets.h"
#include "platform/tcp_address.h"

namespace vorunda {
namespace {

// connect() that gives up after `milliseconds` (0: wait as long as the system does). The
// socket goes back to blocking mode afterwards.
bool connectWithin(SOCKET s, const sockaddr* address, int length, uint32_t milliseconds) {
  // A limit of 0 uses a plain blocking connect with the system's own timeout. Otherwise the socket
  // is switched to non-blocking so the connect can be waited on with a time limit.
  if (milliseconds == 0) return connect(s, address, length) == 0;
  u_long nonBlocking = 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  bool connected = connect(s, address, length) == 0;
  // WSAEWOULDBLOCK means the connect is still in progress; any other immediate error ends the
  // attempt as not connected.
  if (!connected && WSAGetLastError() == WSAEWOULDBLOCK) {
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    timeval limit{};
    // The limit is split into seconds and microseconds, for example 2500 ms becomes 2 s and 500000
    // µs.
    limit.tv_sec = long(milliseconds / 1000);
    limit.tv_usec = long((milliseconds % 1000) * 1000);
    // Winsock ignores the first argument. Writability means the connect finished, while the failed
    // set reports a refused attempt; the timeout returns 0.
    int ready = select(0, nullptr, &writable, &failed, &limit);
    int error = 0;
    int errorLength = sizeof error;
    // SO_ERROR confirms that the finished connect actually succeeded and did not end with a
    // pending error.
    connected = ready > 0 && FD_ISSET(s, &writable) &&
                getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error),
                           &errorLength) == 0 &&
                error == 0;
  }
  // Blocking mode is restored in every case, so later send and recv calls block, bounded only by
  // the socket timeouts.
  nonBlocking = 0;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  return connected;
}

}  // namespace

bool startSocketLibrary() {
  WSADATA data;
  // Asks for Winsock 2.2; it must succeed before any TcpConnection opens, and each success pairs
  // with one stopSocketLibrary.
  return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

void stopSocketLibrary() { WSACleanup(); }

ConnectResult TcpConnection::open(const std::string& host, const std::string& port,
                                  const SocketTimeouts& timeouts, int& errorCode) {
  // Any previous connection is closed first, so one object holds at most one socket.
  close();
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    errorCode = WSAGetLastError();
    // errorCode is set only on this path; the other failures leave it untouched.
    return ConnectResult::noSocket;
  }
  bool connected;
  {
    // Scoped so that getaddrinfo's list is freed as soon as the connect attempt ends.
    const TcpAddress address(host, port);
    if (!address.resolved()) {
      closesocket(s);
      return ConnectResult::noAddress;
    }
    connected = connectWithin(s, address.first().ai_addr, int(address.first().ai_addrlen),
                              timeouts.connectMilliseconds);
  }
  if (!connected) {
    closesocket(s);
    return ConnectResult::notConnected;
  }
  // One value sets both the receive and send timeouts, in milliseconds as Winsock takes them; 0
  // leaves both calls free to block indefinitely.
  if (timeouts.receiveMilliseconds != 0) {
    DWORD limit = timeouts.receiveMilliseconds;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
  }
  // The handle is stored only after a full success, so isOpen() never reports a half-opened
  // socket.
  handle_ = uintptr_t(s);
  return ConnectResult::connected;
}

long TcpConnection::sendBytes(const void* data, size_t length) {
  if (!isOpen()) return -1;
  // send takes an int, so lengths above INT_MAX are capped; the caller gets the count actually
  // sent, possibly fewer bytes, or -1 on error.
  int piece = length > 0x7fffffff ? 0x7fffffff : int(length);
  return send(SOCKET(handle_), static_cast<const char*>(data), piece, 0);
}

long TcpConnection::receive(void* buffer, size_t capacity) {
  if (!isOpen()) return -1;
  int room = capacity > 0x7fffffff ? 0x7fffffff : int(capacity);
  // Returns the bytes received, 0 when the peer closed the connection, or -1 on error or timeout;
  // the capacity is capped at INT_MAX.
  return recv(SOCKET(handle_), static_cast<char*>(buffer), room, 0);
}

long TcpConnection::receiveWithin(void* buffer, size_t capacity, uint32_t milliseconds) {
  if (!isOpen()) return -1;
  if (milliseconds != 0) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(SOCKET(handle_), &readable);
    timeval limit{};
    limit.tv_sec = long(milliseconds / 1000);
    limit.tv_usec = long((milliseconds % 1000) * 1000);
    // A closed connection counts as readable: the receive then returns 0.
    int ready = select(0, &readable, nullptr, nullptr, &limit);
    // kTimedOut is kept apart from -1 so a caller can tell silence from failure. A limit of 0
    // skips the wait and blocks in receive.
    if (ready == 0) return kTimedOut;
    if (ready == SOCKET_ERROR) return -1;
  }
  return receive(buffer, capacity);
}

void TcpConnection::close() {
  if (!isOpen()) return;
  closesocket(SOCKET(handle_));
  // Resetting to kNone makes a second close, and later sends or receives, see a closed connection.
  handle_ = kNone;
}

}  // namespace vorunda
