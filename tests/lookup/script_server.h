// A scripted HTTP server on loopback for the exchange tests: it accepts connections one
// after another and plays one script per connection (read the request, send bytes, drip
// them, hold silent until the client goes away, close), recording what arrives.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vorunda {

struct ScriptStep {
  enum Kind {
    readRequest,   // read until the head has ended and its Content-Length bytes are in
    send,          // one send call with `bytes`
    drip,          // `bytes` one send call per byte, `pauseMilliseconds` before each
                   // (until a send fails)
    waitForClose,  // read and discard until the client closes the connection
  };
  Kind kind;
  std::string bytes;
  unsigned pauseMilliseconds = 0;
};

class ScriptServer {
 public:
  // Listens on 127.0.0.1 at a port the system chooses and serves `scripts.size()`
  // connections in order on its own thread; each connection is closed after its script.
  explicit ScriptServer(std::vector<std::vector<ScriptStep>> scripts);
  ~ScriptServer();

  uint16_t port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  // Waits until every script has been played; then the getters below are final.
  void finish();

  // The bytes of each connection's request, and the sizes of the receives that brought
  // them.
  std::vector<std::string> requests() const;

  // A loopback port on which nothing listens (bound, then released).
  static uint16_t closedPort();

  // A loopback port whose listener never accepts and whose queue of waiting connections
  // is already full, so that a further connect gets no answer at all.
  class Unanswered {
   public:
    Unanswered();
    ~Unanswered();
    uint16_t port() const { return port_; }

   private:
    uintptr_t listener_;
    uintptr_t queued_;
    uint16_t port_ = 0;
  };

 private:
  void run(std::vector<std::vector<ScriptStep>> scripts);

  uintptr_t listener_;
  uint16_t port_ = 0;
  std::thread thread_;
  mutable std::mutex lock_;
  std::vector<std::string> requests_;
};

}  // namespace vorunda
