// ScriptServer on Winsock or BSD sockets.
#include "script_server.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using SocketType = SOCKET;
using Length = int;
// Windows sockets are released with closesocket; the POSIX branch below uses close for the same
// role.
static void closeSocket(SocketType s) { closesocket(s); }
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
using SocketType = int;
using Length = socklen_t;
static void closeSocket(SocketType s) { close(s); }
#endif

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "platform/sockets.h"

namespace vorunda {
namespace {

#ifdef _WIN32
constexpr int kNoSignal = 0;
#else
// With MSG_NOSIGNAL, a send to a client that has already closed returns an error instead of
// raising SIGPIPE, which would end the whole test process; the Windows branch passes no flag.
constexpr int kNoSignal = MSG_NOSIGNAL;
#endif

// Port 0 in the bind lets the system pick a free port; getsockname then reads the chosen one back
// into `port`. A failed bind or listen throws before `port` is written.
SocketType listenOnLoopback(uint16_t& port, int backlog = 4) {
  SocketType s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, backlog) != 0) {
    throw std::runtime_error("cannot listen on loopback");
  }
  Length length = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return s;
}

// Reads one HTTP request: its head, then as many bytes as its Content-Length says.
void readRequest(SocketType s, std::string& request) {
  char block[4096];
  for (;;) {
    // The buffered bytes are checked before each receive, so a second readRequest step on the same
    // connection returns at once when the request is already complete.
    size_t headEnd = request.find("\r\n\r\n");
    if (headEnd != std::string::npos) {
      size_t bodyLength = 0;
      // The match is exact and case-sensitive, with one blank after the colon; 16 is the length of
      // that text. For "Content-Length: 13" the loop stops once the buffer holds headEnd + 4 + 13
      // bytes.
      size_t field = request.find("Content-Length: ");
      // Only a field inside the head counts, so the same text appearing in the body sets no
      // length.
      if (field != std::string::npos && field < headEnd) {
        bodyLength = std::strtoul(request.c_str() + field + 16, nullptr, 10);
      }
      if (request.size() >= headEnd + 4 + bodyLength) return;
    }
    int received = int(recv(s, block, sizeof block, 0));
    // A closed connection (0) or an error (negative) ends the read with whatever has arrived so
    // far.
    if (received <= 0) return;
    request.append(block, size_t(received));
  }
}

}  // namespace

ScriptServer::ScriptServer(std::vector<std::vector<ScriptStep>> scripts) {
  startSocketLibrary();
  // port_ is set here, before the thread starts, so port() and address() are usable as soon as the
  // constructor returns.
  listener_ = uintptr_t(listenOnLoopback(port_));
  thread_ = std::thread(&ScriptServer::run, this, std::move(scripts));
}

ScriptServer::~ScriptServer() {
  // Joining first lets run finish its accepts and sends before the listener is closed. If fewer
  // clients connect than there are scripts, this blocks in accept for good.
  finish();
  closeSocket(SocketType(listener_));
  stopSocketLibrary();
}

void ScriptServer::finish() {
  if (thread_.joinable()) thread_.join();
}

std::vector<std::string> ScriptServer::requests() const {
  // run appends to requests_ on its own thread, so the copy is taken under the same lock.
  std::lock_guard<std::mutex> hold(lock_);
  return requests_;
}

uint16_t ScriptServer::closedPort() {
  startSocketLibrary();
  uint16_t port = 0;
  // The listener is closed at once, so the returned port is free and a connect to it is refused.
  closeSocket(listenOnLoopback(port));
  stopSocketLibrary();
  return port;
}

ScriptServer::Unanswered::Unanswered() {
  startSocketLibrary();
  // Backlog 0 with no accept ever made, so the single connect below fills the queue.
  listener_ = uintptr_t(listenOnLoopback(port_, 0));
  // The one connection the empty queue still takes.
  SocketType queued = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port_);
  connect(queued, reinterpret_cast<sockaddr*>(&address), sizeof address);
  queued_ = uintptr_t(queued);
}

ScriptServer::Unanswered::~Unanswered() {
  // The queued client is closed before the listener that holds its pending connection.
  closeSocket(SocketType(queued_));
  closeSocket(SocketType(listener_));
  stopSocketLibrary();
}

void ScriptServer::run(std::vector<std::vector<ScriptStep>> scripts) {
  for (const auto& script : scripts) {
    // One accept per script, in order; each call blocks until the next client connects.
    SocketType client = accept(SocketType(listener_), nullptr, nullptr);
    int noDelay = 1;
    // Disabling Nagle's algorithm makes each send, above all drip's one-byte sends, go out at once
    // instead of being merged.
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
               sizeof noDelay);
    // The buffer spans every step of this connection; it stays empty if the script has no
    // readRequest step.
    std::string request;
    for (const ScriptStep& step : script) {
      switch (step.kind) {
        case ScriptStep::readRequest:
          readRequest(client, request);
          break;
        case ScriptStep::send:
          send(client, step.bytes.data(), int(step.bytes.size()), kNoSignal);
          break;
        case ScriptStep::drip:
          for (char c : step.bytes) {
            if (step.pauseMilliseconds)
              std::this_thread::sleep_for(std::chrono::milliseconds(step.pauseMilliseconds));
            // This break leaves only the byte loop, ending the drip once the client has gone away.
            if (send(client, &c, 1, kNoSignal) != 1) break;
          }
          break;
        case ScriptStep::waitForClose: {
          char block[1024];
          // Returns when recv reports the peer's close (0) or an error.
          while (recv(client, block, sizeof block, 0) > 0) {
          }
          break;
        }
      }
    }
    closeSocket(client);
    std::lock_guard<std::mutex> hold(lock_);
    // Recorded only after the connection is closed, under the lock that requests() also takes.
    requests_.push_back(request);
  }
}

}  // namespace vorunda
