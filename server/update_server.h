// The update server over HTTP/1.1: connections on Boost.Asio, request heads and bodies
// parsed by Boost.Beast under fixed limits, replies written by us byte for byte in one
// write each. A fixed pool of threads serves every connection; a connection waiting for
// a slow or silent client holds no thread, only its buffers. Requests that need the
// signature store wait for it off the network threads, on a pool of their own, for a
// bounded time: a slow or silent database costs them a 503 and leaves every other
// request as fast as ever.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "server/routes.h"
#include "server/signature_store.h"

namespace vorunda::server {

struct ServerOptions : RouteOptions {
  size_t maxBodyBytes = 8u << 20;        // lookup bodies above this are refused (413)
  size_t maxHeadBytes = 16u << 10;       // request heads above this are refused (431)
  size_t threads = 8;                    // network threads: connections, replies, routes without the store
  size_t storeThreads = 8;               // threads that call the signature store
  size_t maxQueuedStoreCalls = 256;      // store calls waiting for a thread; further ones get 503 at once
  int storeTimeoutMs = 2000;             // a request that needs the store gets 503 when it takes longer
  size_t maxConnections = 4096;          // further connections are closed at once
  size_t maxConnectionsPerAddress = 64;  // from one client address; further ones are closed at once
  size_t bodyBudgetBytes = 256u << 20;   // lookup bodies in flight, all connections together
  int bodyBudgetWaitMs = 1000;           // a body past the budget waits this long, then gets 503
  int idleTimeoutMs = 5000;              // keep-alive wait for the next request
  int requestTimeoutMs = 20000;          // a whole request (head and body) must arrive within
  int writeTimeoutMs = 10000;            // a reply must be taken within
  size_t maxRequestsPerConnection = 1000;
  bool reusePort = false;                // SO_REUSEPORT: several processes on one port
  bool stopOnSignals = false;            // SIGINT and SIGTERM stop the server
  int drainTimeoutMs = 10000;            // after stop(), requests in flight get this long to finish
  std::function<void()> onHangUp;        // with stopOnSignals: called on SIGHUP (reopen the log)
};

class UpdateServer {
 public:
  UpdateServer(SignatureStore& store, ServerOptions options);
  ~UpdateServer();
  UpdateServer(const UpdateServer&) = delete;
  UpdateServer& operator=(const UpdateServer&) = delete;

  // Binds the listening socket; port 0 picks a free port. Returns the port, or -1 with
  // the reason in `error`.
  int bind(const std::string& address, int port, std::string* error = nullptr);
  // Binds a second listening socket that serves only the operator's routes (/metrics,
  // /healthz, /readyz, /stats/), which the first then no longer serves. Without it the
  // first serves them beside the program's routes. Returns the port, or -1 with `error`.
  int bindOperations(const std::string& address, int port, std::string* error = nullptr);
  // Serves until stop() is called; false when not bound.
  bool run();
  // Stops accepting; run() returns once the requests in progress are answered, or when
  // drainTimeoutMs has passed. Idle connections are closed. Safe from any thread (not from a signal handler: use
  // stopOnSignals for that).
  void stop();
  // True from the moment run() accepts connections until it stops.
  bool isRunning() const;
  // Connections open at this moment.
  size_t connectionCount() const;
  // What the lookup bodies being read hold at this moment, all connections together: the
  // part of the body budget in use, in bytes of buffer (at least the bytes that arrived).
  size_t bodyBytesInFlight() const;

  class Http;

 private:
  std::unique_ptr<Http> http_;
  std::shared_ptr<std::function<void()>> hangUpLoop_;  // waits for the next SIGHUP
};

}  // namespace vorunda::server
