// What the update server answers to each resource, apart from how requests and replies
// travel: the version query, the lookup, the redirect service, the default pages and the
// malware encyclopedia. A route is one row of a table, so a further form of an address
// is one more row.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "server/lookup_document.h"
#include "server/server_metrics.h"
#include "server/signature_store.h"
#include "server/web_pages.h"

namespace vorunda::server {

struct RouteOptions {
  std::string stamp = "100319-231644";  // newest build, YYMMDD-HHMMSS
  RedirectTable redirects;
  LookupLimits limits;
  bool recordStatistics = true;
  // Yardstick for the load benchmark: answer the lookup empty, without parsing or
  // looking anything up.
  bool transportOnly = false;
};

// A request as the routes see it: the head is already checked by the connection.
struct RouteRequest {
  std::string_view method;       // "GET", "POST", ...
  std::string_view path;         // the target up to '?'
  std::string_view query;        // after '?', empty without one
  std::string_view contentType;  // the Content-Type value, empty without one
};

struct RouteReply {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string extraHeaders;  // whole header lines, each ending in CR LF
  std::string body;
};

// The reason phrase of a status code the server uses.
const char* statusText(int status);

// A plain-text reply: the reason and CR LF.
RouteReply plainReply(int status, const std::string& reason);
// The 503 of a request the store did not answer, with the seconds to wait before trying again.
RouteReply storeUnavailableReply();

class Routes {
 public:
  enum class Body { None, Required };
  struct Match {
    bool found = false;          // a route has this path
    bool methodAllowed = false;  // and takes this method
    const char* allow = "";      // the method it takes, for a 405
    Body body = Body::None;      // whether the route reads a request body
    bool usesStore = false;      // whether answering it calls the signature store
  };

  Routes(SignatureStore& store, RouteOptions options) : store_(store), options_(std::move(options)) {}

  // Which route a request goes to; the connection refuses what does not fit.
  Match match(const RouteRequest& request) const;
  // The reply of a route that takes no body (match().body == None, method allowed).
  // Safe from several threads at once.
  RouteReply answer(const RouteRequest& request);
  // The reply of the lookup route to a whole body. Safe from several threads at once.
  RouteReply answerLookup(const RouteRequest& request, std::string_view body);
  // The name of the route a path goes to, for the request counts ("other" for none).
  const char* routeName(std::string_view path) const;
  // Counts lookups, their sections, matches and store times, and store failures, there.
  void setMetrics(ServerMetrics* metrics) { metrics_ = metrics; }
  // True for the yardstick that answers lookups without parsing them.
  bool transportOnly() const { return options_.transportOnly; }

 private:
  RouteReply version(const RouteRequest& request);
  RouteReply redirect(const RouteRequest& request);
  RouteReply page(const RouteRequest& request);
  RouteReply encyclopedia(const RouteRequest& request);

  struct Route {
    const char* name;
    std::string_view path;
    bool prefix;  // the path is a prefix of the request's
    const char* method;
    Body body;
    bool usesStore;
    RouteReply (Routes::*handler)(const RouteRequest&);
  };
  static const Route kRoutes[];
  const Route* find(std::string_view path) const;

  SignatureStore& store_;
  RouteOptions options_;
  ServerMetrics* metrics_ = nullptr;
};

// The percent-decoded value of the first `name=` parameter of a query, empty when absent.
std::string queryParameter(std::string_view query, std::string_view name);

}  // namespace vorunda::server
