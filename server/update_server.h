// The update server: version query, lookup, redirect service, default pages and the
// malware encyclopedia over HTTP/1.1. cpp-httplib parses requests and routes them; the
// connection handling is ours, so that every reply leaves in one write, a whole request
// has a deadline, and slow clients are cut off without holding up others.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "server/lookup_document.h"
#include "server/signature_store.h"
#include "server/web_pages.h"

namespace vorunda::server {

struct ServerOptions {
  std::string stamp = "100319-231644";  // newest build, YYMMDD-HHMMSS
  RedirectTable redirects;
  LookupLimits limits;
  size_t maxBodyBytes = 8u << 20;        // lookup bodies above this are refused (413)
  size_t threads = 16;                   // connections served at the same time
  int idleTimeoutMs = 5000;              // keep-alive wait for the next request
  int requestTimeoutMs = 20000;          // a whole request (head and body) must arrive within
  int writeTimeoutMs = 10000;            // a reply must be taken within
  size_t maxRequestsPerConnection = 1000;
  bool recordStatistics = true;
  // Yardstick for the load benchmark: read the lookup body and answer empty, without
  // parsing or looking anything up.
  bool transportOnly = false;
};

class UpdateServer {
 public:
  UpdateServer(SignatureStore& store, ServerOptions options);
  ~UpdateServer();
  UpdateServer(const UpdateServer&) = delete;
  UpdateServer& operator=(const UpdateServer&) = delete;

  // Binds the listening socket; port 0 picks a free port. Returns the port, or -1.
  int bind(const std::string& address, int port);
  // Serves until stop() is called; false when not bound.
  bool run();
  // Stops accepting; run() returns once the connections in progress are done.
  void stop();
  // True from the moment run() accepts connections until it stops.
  bool isRunning() const;

  class Http;

 private:
  std::unique_ptr<Http> http_;
};

}  // namespace vorunda::server
