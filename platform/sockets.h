// TCP client sockets as the update-server exchanges use them: one IPv4 connection to the
// first address of a host name, pieces sent one call each, replies read in blocks.
// Winsock on Windows, BSD sockets elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorunda {

// Starts the socket library for the calling part of the program (WSAStartup asking for
// version 2.2). Returns false when the library cannot be started; natively there is
// nothing to start and the result is always true. Each successful start is matched by one
// stopSocketLibrary (WSACleanup).
bool startSocketLibrary();
void stopSocketLibrary();

// Limits that keep a silent or vanished server from holding an exchange for ever. Zero
// means no limit.
struct SocketTimeouts {
  uint32_t connectMilliseconds = 15000;
  // Longest wait for the next byte of a reply (and for a send to make progress).
  uint32_t receiveMilliseconds = 60000;
  // Longest time for a whole reply, from the first wait for it to its last byte, so that
  // a server dripping a byte now and then cannot hold the exchange for ever.
  uint32_t replyMilliseconds = 120000;
};

enum class ConnectResult {
  connected,
  noSocket,      // socket() failed; the system's error code is returned alongside
  noAddress,     // the host name did not resolve to an IPv4 address
  notConnected,  // the connection was refused, failed or timed out
};

// One connected TCP socket, closed when the object goes away. Move-only.
class TcpConnection {
 public:
  TcpConnection() = default;
  ~TcpConnection() { close(); }
  TcpConnection(TcpConnection&& other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }
  TcpConnection& operator=(TcpConnection&& other) noexcept;
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  // Creates an AF_INET / SOCK_STREAM / IPPROTO_TCP socket, resolves `host` with
  // getaddrinfo (service `port`, hints AF_INET, SOCK_STREAM, IPPROTO_TCP, no flags) and
  // connects to the first address returned; no other address is tried. The address list
  // is released before returning. Applies the time-outs: the connect is abandoned after
  // connectMilliseconds, and each later send or receive that waits longer than
  // receiveMilliseconds fails. On noSocket, `errorCode` holds WSAGetLastError (errno
  // natively); otherwise it is left alone. Any earlier socket of this object is closed.
  ConnectResult open(const std::string& host, const std::string& port,
                     const SocketTimeouts& timeouts, int& errorCode);

  bool isOpen() const { return handle_ != kNone; }

  // One send call with exactly these bytes. Returns what the call returned: the number of
  // bytes taken, or -1 on failure (including a time-out). Never raises SIGPIPE.
  long sendBytes(const void* data, size_t length);

  // One receive of at most `capacity` bytes. Returns the number of bytes received, 0 when
  // the peer has closed the connection, -1 on failure or when the receive time-out passed.
  long receive(void* buffer, size_t capacity);

  // Returned by receiveWithin when nothing arrived in the time given.
  static constexpr long kTimedOut = -2;

  // Waits at most `milliseconds` for the peer to send or close (poll natively, select on
  // Winsock; 0 waits without an end of its own), then receives as `receive` does. Returns
  // kTimedOut when the time passed with nothing to read, otherwise what `receive`
  // returns; the receive time-out still bounds each wait.
  long receiveWithin(void* buffer, size_t capacity, uint32_t milliseconds);

  // Closes the socket (closesocket / close); harmless when none is open.
  void close();

 private:
  static constexpr uintptr_t kNone = ~uintptr_t(0);
  uintptr_t handle_ = kNone;
};

inline TcpConnection& TcpConnection::operator=(TcpConnection&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.handle_;
    other.handle_ = kNone;
  }
  return *this;
}

}  // namespace vorunda
