// The update server's connections: accept, read a head, route, read a lookup body, write
// the reply, wait for the next request. Every step is an asynchronous operation under the
// connection's deadline, so a connection that waits holds no thread.
#include "server/update_server.h"

#include <malloc.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <csignal>
#include <functional>
#include <limits>
#include <list>
#include <unordered_map>
#include <utility>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "server/operator_log.h"
#include "server/server_metrics.h"
#include "server/store_calls.h"

namespace vorunda::server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Ms = std::chrono::milliseconds;

constexpr size_t kReadPiece = 16 * 1024;
constexpr size_t kLingerBytes = 1u << 20;
constexpr int kLingerMs = 1000;

// The server-wide budget for lookup bodies in flight: bytes are taken as bodies' buffers
// grow and given back when the bodies go.
class BodyBudget {
 public:
  explicit BodyBudget(size_t limit) : limit_(limit) {}
  // Takes `bytes`; false, taking nothing, when they would pass the limit.
  bool take(size_t bytes) {
    size_t used = used_.load();
    do {
      if (bytes > limit_ - std::min(used, limit_)) return false;
    } while (!used_.compare_exchange_weak(used, used + bytes));
    return true;
  }
  void give(size_t bytes) { used_ -= bytes; }
  size_t available() const { return limit_ - std::min(used_.load(), limit_); }
  size_t used() const { return used_.load(); }

 private:
  const size_t limit_;
  std::atomic<size_t> used_{0};
};

// A lookup body's bytes with the share of the budget its buffer holds, given back when
// the bytes go; moved, the share goes with them.
struct BudgetedBody {
  std::string bytes;
  BodyBudget* budget = nullptr;
  size_t held = 0;

  BudgetedBody() = default;
  BudgetedBody(BudgetedBody&& o) noexcept
      : bytes(std::move(o.bytes)), budget(std::exchange(o.budget, nullptr)), held(std::exchange(o.held, 0)) {}
  BudgetedBody& operator=(BudgetedBody&& o) noexcept {
    if (this != &o) {
      if (budget) budget->give(held);
      bytes = std::move(o.bytes);
      budget = std::exchange(o.budget, nullptr);
      held = std::exchange(o.held, 0);
    }
    return *this;
  }
  ~BudgetedBody() {
    if (budget) budget->give(held);
  }
};

// A request body that grows as its bytes arrive (the parser's body limit bounds it),
// instead of reserving what the Content-Length announces before a byte is there. Its
// buffer never grows past the announced length, and each growth is taken from the body
// budget first: when the budget has no room, reading ends with not_enough_memory.
struct GrowingBody {
  using value_type = BudgetedBody;

  class reader {
   public:
    template <bool isRequest, class Fields>
    reader(http::header<isRequest, Fields>&, value_type& body) : body_(body) {}
    void init(const boost::optional<std::uint64_t>& length, beast::error_code& ec) {
      if (length) announced_ = static_cast<size_t>(*length);
      ec = {};
    }
    template <class Buffers>
    std::size_t put(const Buffers& buffers, beast::error_code& ec) {
      std::string& bytes = body_.bytes;
      const size_t need = bytes.size() + beast::buffer_bytes(buffers);
      if (need > bytes.capacity()) {
        const size_t target = std::max(need, std::min(2 * bytes.capacity(), std::max(announced_, need)));
        // The new buffer is taken whole while the old one still exists: growing holds both.
        if (body_.budget && !body_.budget->take(target)) {
          ec = make_error_code(boost::system::errc::not_enough_memory);
          return 0;
        }
        bytes.reserve(target);
        if (body_.budget) {
          body_.budget->give(body_.held);
          body_.held = target;
        }
      }
      size_t n = 0;
      for (const auto b : beast::buffers_range_ref(buffers)) {
        bytes.append(static_cast<const char*>(b.data()), b.size());
        n += b.size();
      }
      ec = {};
      return n;
    }
    void finish(beast::error_code& ec) { ec = {}; }

   private:
    value_type& body_;
    size_t announced_ = 0;
  };
};

// A request's texts owned, for a store call that may outlive the connection's next request.
struct OwnedRequest {
  std::string method, path, query, contentType;
  explicit OwnedRequest(const RouteRequest& r)
      : method(r.method), path(r.path), query(r.query), contentType(r.contentType) {}
  RouteRequest view() const { return {method, path, query, contentType}; }
};

class Session;

int64_t steadyMs() {
  return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now().time_since_epoch()).count() + 1;
}

// When the server is full and no connection waits idle, a request that has been arriving
// for longer than this counts as slow and is closed to make room.
constexpr int64_t kSlowRequestMs = 1000;

}  // namespace


class UpdateServer::Http {
 public:
  Http(SignatureStore& s, ServerOptions o)
      : options(std::move(o)),
        store(s),
        routes(store, options),
        bodyBudget(options.bodyBudgetBytes),
        acceptor(asio::make_strand(ioc)),
        operationsAcceptor(acceptor.get_executor()),
        retry(acceptor.get_executor()),
        drain(acceptor.get_executor()),
        storeCalls(options.storeThreads, options.maxQueuedStoreCalls) {
    store.setCallTimeout(options.storeTimeoutMs);
    routes.setMetrics(&metrics);
  }

  void accept(tcp::acceptor& from, bool operations);
  void awaitDrained(std::chrono::steady_clock::time_point deadline);
  MetricGauges gauges() {
    MetricGauges g;
    g.connectionsOpen = connections;
    g.statisticsQueued = store.pendingStatistics();
    g.statisticsDropped = store.droppedStatistics();
    g.statisticsRefusedBatches = store.refusedStatisticsBatches();
    g.bodyBytesInFlight = options.bodyBudgetBytes - bodyBudget.available();
    g.residentBytes = residentMemoryBytes();
    return g;
  }
  void makeRoom();
  void shutdown();
  void track(const std::shared_ptr<Session>& session, std::list<std::weak_ptr<Session>>::iterator& where) {
    std::lock_guard<std::mutex> lock(sessionsMutex);
    where = sessions.insert(sessions.end(), session);
  }
  void untrack(std::list<std::weak_ptr<Session>>::iterator where) {
    std::lock_guard<std::mutex> lock(sessionsMutex);
    sessions.erase(where);
  }

  // Counts a connection from `address`; false when that address has its limit already.
  bool admitAddress(const std::string& address) {
    std::lock_guard<std::mutex> lock(addressesMutex);
    size_t& open = perAddress[address];
    if (open >= options.maxConnectionsPerAddress) {
      if (open == 0) perAddress.erase(address);
      return false;
    }
    ++open;
    return true;
  }
  void leaveAddress(const std::string& address) {
    std::lock_guard<std::mutex> lock(addressesMutex);
    const auto it = perAddress.find(address);
    if (it != perAddress.end() && --it->second == 0) perAddress.erase(it);
  }


  ServerOptions options;
  SignatureStore& store;
  ServerMetrics metrics;
  Routes routes;
  bool separateOperations = false;  // the operator's routes have a listener of their own
  // Before the I/O context: handlers it still holds when it goes reach these.
  std::atomic<bool> running{false}, stopping{false};
  std::atomic<size_t> connections{0};
  std::mutex sessionsMutex;
  std::list<std::weak_ptr<Session>> sessions;
  std::mutex addressesMutex;
  std::unordered_map<std::string, size_t> perAddress;  // open connections by client address
  BodyBudget bodyBudget;
  std::chrono::steady_clock::time_point lastRoomMade;  // on the acceptor's strand only
  asio::io_context ioc;
  tcp::acceptor acceptor;
  tcp::acceptor operationsAcceptor;
  asio::steady_timer retry;
  asio::steady_timer drain;
  std::optional<asio::signal_set> signals, hangUp;
  // After the I/O context: its threads are joined before the context goes.
  StoreCalls storeCalls;
};

namespace {

// One client connection. Its handlers run one at a time on the connection's strand.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(UpdateServer::Http& http, tcp::socket socket, std::string address, bool operations)
      : http_(http),
        operations_(operations),
        options_(http.options),
        address_(std::move(address)),
        socket_(std::move(socket)),
        timer_(socket_.get_executor()),
        buffer_(options_.maxHeadBytes + kReadPiece),
        requestsLeft_(options_.maxRequestsPerConnection) {
    ++http_.connections;
  }
  ~Session() {
    if (tracked_) http_.untrack(where_);
    http_.leaveAddress(address_);
    --http_.connections;
  }

  void start() {
    http_.track(shared_from_this(), where_);
    tracked_ = true;
    asio::dispatch(socket_.get_executor(), [self = shared_from_this()] { self->awaitRequest(); });
  }

  // Ends a connection that waits for its next request; one in a request finishes it.
  void stopIfIdle() {
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
      if (self->idle_) self->socket_.cancel();
    });
  }

  // Read from the acceptor's strand: whether the connection waits for its next request,
  // and since when (steady milliseconds) the request that is arriving has been arriving,
  // 0 when none is.
  bool idle() const { return idle_; }
  int64_t requestArrivingSince() const { return arrivingSince_; }

  // Ends a request whose head or body has been arriving since before `startedBefore`
  // (a client that drips it): it gets 408 and the connection closes.
  void stopIfSlow(int64_t startedBefore) {
    asio::post(socket_.get_executor(), [self = shared_from_this(), startedBefore] {
      const int64_t since = self->arrivingSince_;
      if (since == 0 || since >= startedBefore) return;
      self->timedOut_ = true;
      beast::error_code ignored;
      self->socket_.cancel(ignored);
    });
  }

 private:
  // Waits up to the idle time-out for the first byte of the next request.
  void awaitRequest() {
    if (http_.stopping) return close();
    if (buffer_.size() > 0) return readHead();
    idle_ = true;
    arm(options_.idleTimeoutMs);
    socket_.async_read_some(buffer_.prepare(kReadPiece), [self = shared_from_this()](beast::error_code ec, size_t n) {
      self->idle_ = false;
      if (ec) return self->close();
      self->buffer_.commit(n);
      self->readHead();
    });
  }

  // The request's deadline starts with its first byte and covers head and body.
  void readHead() {
    arrivingSince_ = steadyMs();
    routeName_ = "other";
    head_.emplace();
    head_->header_limit(static_cast<std::uint32_t>(options_.maxHeadBytes));
    // The announced length is judged by the route, after the head.
    head_->body_limit(std::numeric_limits<std::uint64_t>::max());
    arm(options_.requestTimeoutMs);
    http::async_read_header(socket_, buffer_, *head_,
                            [self = shared_from_this()](beast::error_code ec, size_t) { self->onHead(ec); });
  }

  void onHead(beast::error_code ec) {
    if (timedOut_) return refuse(408, "request timed out");
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow)
      return refuse(431, "request head too large");
    if (ec == http::error::bad_content_length) return refuse(400, "bad Content-Length");
    if (ec == http::error::end_of_stream || ec == http::error::partial_message) return close();
    if (ec && ec.category() == beast::error_code(http::error::bad_method).category()) return refuse(400, "bad request: " + ec.message());
    if (ec) return close();
    route();
  }

  void route() {
    const auto& req = head_->get();
    const std::string_view target(req.target().data(), req.target().size());
    const size_t question = target.find('?');
    method_.assign(req.method_string().data(), req.method_string().size());
    path_.assign(target.substr(0, question));
    query_.assign(question == std::string_view::npos ? std::string_view() : target.substr(question + 1));
    const auto type = req[http::field::content_type];
    contentType_.assign(type.data(), type.size());
    keepAlive_ = req.keep_alive();
    const bool hasBody = head_->chunked() || head_->content_length().value_or(0) > 0;

    const OperationsRoute operationsRoute = operationsRouteOf(path_);
    if (operationsRoute != OperationsRoute::None && (operations_ || !http_.separateOperations))
      return answerOperations(operationsRoute, hasBody);
    if (operations_) return reply(plainReply(404, "not found"), hasBody);
    const Routes::Match m = http_.routes.match(request());
    routeName_ = http_.routes.routeName(path_);
    if (!m.found) return reply(plainReply(404, "not found"), hasBody);
    if (!m.methodAllowed) {
      RouteReply r = plainReply(405, std::string("this resource takes ") + m.allow + " only");
      r.extraHeaders = std::string("Allow: ") + m.allow + "\r\n";
      return reply(r, hasBody);
    }
    if (m.body == Routes::Body::Required) return readLookupBody();
    if (hasBody) return refuse(413, "this resource takes no request body");
    if (m.usesStore)
      return callStore([routes = &http_.routes, r = OwnedRequest(request())] { return routes->answer(r.view()); });
    reply(http_.routes.answer(request()), false);
  }

  enum class OperationsRoute { None, Metrics, Health, Ready, Dashboard };
  static OperationsRoute operationsRouteOf(std::string_view path) {
    if (path == "/metrics") return OperationsRoute::Metrics;
    if (path == "/healthz") return OperationsRoute::Health;
    if (path == "/readyz") return OperationsRoute::Ready;
    if (path == "/stats/" || path == "/stats") return OperationsRoute::Dashboard;
    return OperationsRoute::None;
  }

  // The operator's routes: all cheap. Only readiness asks the store, on the store's
  // threads and within the store time-out, like a lookup.
  void answerOperations(OperationsRoute which, bool hasBody) {
    static const char* const kNames[] = {"other", "metrics", "healthz", "readyz", "stats"};
    routeName_ = kNames[static_cast<int>(which)];
    if (method_ != "GET") {
      RouteReply r = plainReply(405, "this resource takes GET only");
      r.extraHeaders = "Allow: GET\r\n";
      return reply(r, hasBody);
    }
    if (hasBody) return refuse(413, "this resource takes no request body");
    RouteReply r;
    switch (which) {
      case OperationsRoute::Metrics:
        r.contentType = "text/plain; version=0.0.4; charset=utf-8";
        r.body = http_.metrics.exposition(http_.gauges());
        break;
      case OperationsRoute::Health:
        r.body = http_.stopping ? "stopping\n" : "serving\n";
        r.status = http_.stopping ? 503 : 200;
        break;
      case OperationsRoute::Ready:
        return callStore([store = &http_.store, metrics = &http_.metrics] {
          MalwareInfo info;
          std::string error;
          // A name no entry has: one indexed query that finds nothing when the store answers.
          store->findMalware("readiness.probe", info, error);
          metrics->setStoreReady(error.empty());
          if (!error.empty()) return plainReply(503, "the signature store does not answer");
          return plainReply(200, "ready");
        });
      case OperationsRoute::Dashboard:
        r.contentType = "text/html; charset=utf-8";
        r.extraHeaders = "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'\r\n";
        r.body = http_.metrics.dashboardHtml(http_.gauges(), ServerMetrics::Clock::now());
        break;
      case OperationsRoute::None: break;
    }
    reply(r, false);
  }

  // The lookup's body is read only when its announced length is within the limit; it
  // then grows as bytes arrive.
  void readLookupBody() {
    if (head_->chunked()) return refuse(411, "send the lookup with a Content-Length, not chunked");
    if (!head_->content_length()) return refuse(411, "Content-Length required");
    if (*head_->content_length() > options_.maxBodyBytes)
      return refuse(413, "lookup body over " + std::to_string(options_.maxBodyBytes) + " bytes");
    awaitBudget(static_cast<size_t>(*head_->content_length()), 0);
  }

  // A body is read only while the body budget has room for it to start (its announced
  // length, or a megabyte of it): otherwise the request waits in short steps for bodies in
  // flight to finish, and gets 503 when no room came within the wait. What the body then
  // really holds is taken from the budget as it grows.
  void awaitBudget(size_t bytes, int waitedMs) {
    constexpr size_t kStartBytes = 1u << 20;
    if (http_.bodyBudget.available() >= std::min(bytes, kStartBytes)) {
      arm(options_.requestTimeoutMs);
      return startBody();
    }
    if (waitedMs >= options_.bodyBudgetWaitMs) return bodyBudgetSpent();
    constexpr int kStepMs = 20;
    ++deadline_;  // the request's deadline waits with it
    timer_.expires_after(Ms(kStepMs));
    timer_.async_wait([self = shared_from_this(), bytes, waitedMs](beast::error_code ec) {
      if (ec || self->http_.stopping) return;
      self->awaitBudget(bytes, waitedMs + kStepMs);
    });
  }

  void bodyBudgetSpent() {
    operatorLog().report("memory", "lookup bodies in flight fill the budget of " +
                                       std::to_string(options_.bodyBudgetBytes) + " bytes");
    keepAlive_ = false;
    RouteReply r = plainReply(503, "too many lookups in flight; try again shortly");
    r.extraHeaders = "Retry-After: 1\r\n";
    reply(r, true);
  }

  void startBody() {
    const bool expectContinue = beast::iequals(head_->get()[http::field::expect], "100-continue");
    body_.emplace(std::move(*head_));
    head_.reset();
    body_->get().body().budget = &http_.bodyBudget;
    body_->body_limit(options_.maxBodyBytes);
    if (!expectContinue) return readBody();
    // A client that waits for "100 Continue" gets it now, not with the reply.
    reply_ = "HTTP/1.1 100 Continue\r\n\r\n";
    asio::async_write(socket_, asio::buffer(reply_), [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return self->close();
      self->readBody();
    });
  }

  void readBody() {
    http::async_read(socket_, buffer_, *body_,
                     [self = shared_from_this()](beast::error_code ec, size_t) { self->onBody(ec); });
  }

  void onBody(beast::error_code ec) {
    if (ec) body_.reset();  // its memory goes before anything else
    if (timedOut_) return refuse(408, "request timed out");
    if (ec == boost::system::errc::not_enough_memory) return bodyBudgetSpent();
    if (ec == http::error::partial_message) return refuse(400, "body shorter than its Content-Length");
    if (ec == http::error::body_limit)
      return refuse(413, "lookup body over " + std::to_string(options_.maxBodyBytes) + " bytes");
    if (ec) return close();
    if (http_.routes.transportOnly()) {
      body_.reset();
      return reply(http_.routes.answerLookup(request(), {}), false);
    }
    // The body and its share of the budget go with the call, and go when it is done.
    auto body = std::make_shared<BudgetedBody>(std::move(body_->get().body()));
    body_.reset();
    bodyDone_ = std::chrono::steady_clock::now();
    callStore([routes = &http_.routes, r = OwnedRequest(request()), body] {
      return routes->answerLookup(r.view(), body->bytes);
    });
  }

  // Runs `call` on the store's threads and replies with what it returns, or with 503
  // when the store's queue is full or the answer is not there within the store time-out.
  // The connection meanwhile holds no network thread.
  void callStore(std::function<RouteReply()> call) {
    arrivingSince_ = 0;
    const uint64_t id = ++storeCall_;
    waitingForStore_ = true;
    auto abandoned = std::make_shared<std::atomic<bool>>(false);
    abandoned_ = abandoned;
    arm(options_.storeTimeoutMs);
    auto self = shared_from_this();
    const bool queued = http_.storeCalls.submit([self, call = std::move(call), abandoned, id] {
      if (*abandoned) return;  // the client has had its 503 already
      auto r = std::make_shared<RouteReply>(call());
      asio::post(self->socket_.get_executor(), [self, r, id] { self->onStoreAnswer(id, *r); });
    });
    if (!queued) storeUnavailable("every store thread is busy and the queue is full");
  }

  void onStoreAnswer(uint64_t id, const RouteReply& r) {
    if (!waitingForStore_ || id != storeCall_) return;  // answered with 503 meanwhile
    waitingForStore_ = false;
    if (routeName_ == std::string_view("lookup")) {
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - bodyDone_;
      http_.metrics.observeLookupLatency(took.count());
    }
    reply(r, false);
  }

  void storeUnavailable(const std::string& why) {
    waitingForStore_ = false;
    http_.metrics.countStoreError();
    if (routeName_ == std::string_view("readyz")) http_.metrics.setStoreReady(false);
    if (abandoned_) *abandoned_ = true;
    operatorLog().report("store", why);
    reply(storeUnavailableReply(), false);
  }

  RouteRequest request() const { return {method_, path_, query_, contentType_}; }

  // A reply after which the connection ends, because the request cannot be read on.
  void refuse(int status, const std::string& reason) {
    keepAlive_ = false;
    reply(plainReply(status, reason), true);
  }

  // Writes the whole reply, head and body, in one write.
  void reply(const RouteReply& r, bool bodyUnread) {
    arrivingSince_ = 0;
    http_.metrics.countRequest(routeName_, r.status);
    if (requestsLeft_ > 0) --requestsLeft_;
    bodyUnread_ = bodyUnread;
    closeAfter_ = bodyUnread || !keepAlive_ || requestsLeft_ == 0 || http_.stopping;
    reply_ = "HTTP/1.1 " + std::to_string(r.status) + " " + statusText(r.status) +
             "\r\nContent-Length: " + std::to_string(r.body.size()) + "\r\nContent-Type: " + r.contentType + "\r\n" +
             r.extraHeaders;
    if (closeAfter_)
      reply_ += "Connection: close\r\n";
    else
      reply_ += "Keep-Alive: timeout=" + std::to_string((options_.idleTimeoutMs + 999) / 1000) +
                ", max=" + std::to_string(requestsLeft_) + "\r\n";
    reply_ += "\r\n";
    reply_ += r.body;
    arm(options_.writeTimeoutMs);
    asio::async_write(socket_, asio::buffer(reply_), [self = shared_from_this()](beast::error_code ec, size_t) {
      self->onWritten(ec);
    });
  }

  void onWritten(beast::error_code ec) {
    std::string().swap(reply_);
    if (ec) return close();
    if (!closeAfter_) return awaitRequest();
    if (bodyUnread_) return linger();
    close();
  }

  // After a reply to a request whose body was left unread: end our side and read what
  // the client still sends for a short while, so that closing does not reset the
  // connection before the client has read the reply.
  void linger() {
    beast::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    buffer_.consume(buffer_.size());
    arm(kLingerMs);
    drain();
  }

  void drain() {
    socket_.async_read_some(buffer_.prepare(kReadPiece), [self = shared_from_this()](beast::error_code ec, size_t n) {
      self->drained_ += n;
      if (ec || self->drained_ >= kLingerBytes) return self->close();
      self->drain();
    });
  }

  void close() {
    ++deadline_;
    timer_.cancel();
    beast::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }

  // Sets the deadline of what the connection waits for next. When it passes, the
  // waiting operation is cancelled and timedOut_ tells its handler why; the socket stays
  // open, so a request cut off can still be told so.
  void arm(int ms) {
    timedOut_ = false;
    const uint64_t id = ++deadline_;
    timer_.expires_after(Ms(ms));
    timer_.async_wait([self = shared_from_this(), id](beast::error_code ec) {
      if (ec || id != self->deadline_) return;
      if (self->waitingForStore_)
        return self->storeUnavailable("no answer from the store within " + std::to_string(self->options_.storeTimeoutMs) +
                                      " ms");
      self->timedOut_ = true;
      beast::error_code ignored;
      self->socket_.cancel(ignored);
    });
  }

  UpdateServer::Http& http_;
  const bool operations_;  // accepted on the operator's own listener
  const char* routeName_ = "other";
  std::chrono::steady_clock::time_point bodyDone_;
  const ServerOptions& options_;
  const std::string address_;  // the client's, as counted against its limit
  tcp::socket socket_;
  asio::steady_timer timer_;
  uint64_t deadline_ = 0;
  bool timedOut_ = false;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::empty_body>> head_;
  std::optional<http::request_parser<GrowingBody>> body_;
  std::string method_, path_, query_, contentType_;
  std::string reply_;
  size_t requestsLeft_;
  size_t drained_ = 0;
  bool keepAlive_ = true, closeAfter_ = false, bodyUnread_ = false;
  std::atomic<bool> idle_{false};
  std::atomic<int64_t> arrivingSince_{0};
  bool tracked_ = false;
  std::list<std::weak_ptr<Session>>::iterator where_;
  uint64_t storeCall_ = 0;
  bool waitingForStore_ = false;
  std::shared_ptr<std::atomic<bool>> abandoned_;  // tells the store's threads not to start
};

}  // namespace

void UpdateServer::Http::accept(tcp::acceptor& from, bool operations) {
  from.async_accept(asio::make_strand(ioc), [this, &from, operations](beast::error_code ec, tcp::socket socket) {
    if (!from.is_open() || ec == asio::error::operation_aborted) return;
    if (ec) {
      // Out of descriptors, say: try again shortly instead of spinning.
      operatorLog().report("accept", ec.message());
      retry.expires_after(Ms(50));
      retry.async_wait([this, &from, operations](beast::error_code e) {
        if (!e && from.is_open()) accept(from, operations);
      });
      return;
    }
    beast::error_code ignored;
    const tcp::endpoint remote = socket.remote_endpoint(ignored);
    const std::string address = remote.address().to_string();
    if (connections.load() >= options.maxConnections) {
      operatorLog().report("connections", "more than " + std::to_string(options.maxConnections) +
                                              " connections; further ones are closed at once");
      socket.close(ignored);
      metrics.countRefused("server_full");
      makeRoom();
    } else if (!admitAddress(address)) {
      metrics.countRefused("address_limit");
      operatorLog().report("connections", "more than " + std::to_string(options.maxConnectionsPerAddress) +
                                              " connections from " + address + "; further ones are closed at once");
      socket.close(ignored);
    } else {
      std::make_shared<Session>(*this, std::move(socket), address, operations)->start();
    }
    accept(from, operations);
  });
}

// The server is full: the connections that wait for their next request are closed, so
// that a client that tries again finds room, while those in a request go on. When none
// is idle, the requests that have been arriving for over a second (clients that drip
// their bytes) get 408 and are closed instead, so that connections held by a dripping
// client never lock out an honest one; requests that are read or answered go on. At most
// once every 100 ms, so that a flood of refused connections does not turn into a walk
// over every session each time.
void UpdateServer::Http::makeRoom() {
  const auto now = std::chrono::steady_clock::now();
  if (now - lastRoomMade < Ms(100)) return;
  lastRoomMade = now;
  std::vector<std::shared_ptr<Session>> open;
  {
    std::lock_guard<std::mutex> lock(sessionsMutex);
    for (const auto& weak : sessions)
      if (auto s = weak.lock()) open.push_back(std::move(s));
  }
  size_t idle = 0;
  for (const auto& s : open)
    if (s->idle()) {
      s->stopIfIdle();
      ++idle;
    }
  if (idle > 0) return;
  const int64_t startedBefore = steadyMs() - kSlowRequestMs;
  for (const auto& s : open) {
    const int64_t since = s->requestArrivingSince();
    if (since != 0 && since < startedBefore) s->stopIfSlow(startedBefore);
  }
}

void UpdateServer::Http::shutdown() {
  beast::error_code ignored;
  acceptor.close(ignored);
  operationsAcceptor.close(ignored);
  retry.cancel();
  if (signals) signals->cancel(ignored);
  if (hangUp) hangUp->cancel(ignored);
  awaitDrained(std::chrono::steady_clock::now() + Ms(options.drainTimeoutMs));
  std::vector<std::shared_ptr<Session>> open;
  {
    std::lock_guard<std::mutex> lock(sessionsMutex);
    for (const auto& weak : sessions)
      if (auto s = weak.lock()) open.push_back(std::move(s));
  }
  for (const auto& s : open) s->stopIfIdle();
}

// After stop: run() returns once every connection has ended (its request answered, a
// lookup's store call included), or at the drain deadline, whichever comes first.
void UpdateServer::Http::awaitDrained(std::chrono::steady_clock::time_point deadline) {
  if (connections.load() == 0 || std::chrono::steady_clock::now() >= deadline) {
    if (connections.load() > 0)
      operatorLog().report("stop", std::to_string(connections.load()) + " connections still open at the drain deadline");
    ioc.stop();
    return;
  }
  drain.expires_after(Ms(20));
  drain.async_wait([this, deadline](beast::error_code ec) {
    if (!ec) awaitDrained(deadline);
  });
}

UpdateServer::UpdateServer(SignatureStore& store, ServerOptions options)
    : http_(std::make_unique<Http>(store, std::move(options))) {
  // Buffers from 256 KiB up (lookup bodies) are mapped on their own and unmapped when they
  // go, so the memory of bodies that are done leaves the process at once instead of
  // staying in the allocator's arenas, where resident memory would outgrow the budget.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}

UpdateServer::~UpdateServer() = default;

namespace {

// Opens, binds and listens on `a`; the port, or -1 with the reason in `error`.
int listenOn(asio::io_context& ioc, tcp::acceptor& a, const std::string& address, int port, bool reusePort,
             std::string* error) {
  beast::error_code ec;
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + ec.message();
    beast::error_code ignored;
    a.close(ignored);
    return -1;
  };
  tcp::resolver resolver(ioc);
  const auto found = resolver.resolve(address, std::to_string(port), tcp::resolver::numeric_service, ec);
  if (ec || found.empty()) return fail("cannot resolve " + address);
  const tcp::endpoint endpoint = *found.begin();
  if (a.open(endpoint.protocol(), ec)) return fail("cannot open a socket");
  a.set_option(asio::socket_base::reuse_address(true), ec);
  if (reusePort) {
    int one = 1;
    if (::setsockopt(a.native_handle(), SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0) {
      ec.assign(errno, boost::system::system_category());
      return fail("cannot share the port (SO_REUSEPORT)");
    }
  }
  if (a.bind(endpoint, ec)) return fail("cannot listen on " + address + ":" + std::to_string(port));
  if (a.listen(asio::socket_base::max_listen_connections, ec)) return fail("cannot listen");
  return a.local_endpoint(ec).port();
}

}  // namespace

int UpdateServer::bind(const std::string& address, int port, std::string* error) {
  return listenOn(http_->ioc, http_->acceptor, address, port, http_->options.reusePort, error);
}

int UpdateServer::bindOperations(const std::string& address, int port, std::string* error) {
  const int bound = listenOn(http_->ioc, http_->operationsAcceptor, address, port, false, error);
  if (bound >= 0) http_->separateOperations = true;
  return bound;
}

bool UpdateServer::run() {
  Http& h = *http_;
  if (!h.acceptor.is_open()) return false;
  if (h.options.stopOnSignals) {
    h.signals.emplace(h.ioc, SIGINT, SIGTERM);
    h.signals->async_wait([this](beast::error_code ec, int) {
      if (!ec) stop();
    });
    if (h.options.onHangUp) {
      h.hangUp.emplace(h.ioc, SIGHUP);
      auto again = std::make_shared<std::function<void()>>();
      *again = [&h, weak = std::weak_ptr<std::function<void()>>(again)] {
        h.hangUp->async_wait([&h, weak](beast::error_code ec, int) {
          if (ec) return;
          h.options.onHangUp();
          if (auto next = weak.lock()) (*next)();
        });
      };
      hangUpLoop_ = again;
      (*again)();
    }
  }
  h.accept(h.acceptor, false);
  if (h.operationsAcceptor.is_open()) h.accept(h.operationsAcceptor, true);
  h.running = true;
  auto serve = [&h] {
    for (;;) {
      try {
        h.ioc.run();
        return;
      } catch (const std::exception& e) {
        operatorLog().report("internal", e.what());
      }
    }
  };
  std::vector<std::thread> pool;
  for (size_t i = 1; i < h.options.threads; ++i) pool.emplace_back(serve);
  serve();
  for (std::thread& t : pool) t.join();
  h.running = false;
  return true;
}

void UpdateServer::stop() {
  http_->stopping = true;
  asio::post(http_->acceptor.get_executor(), [h = http_.get()] { h->shutdown(); });
}

bool UpdateServer::isRunning() const { return http_->running; }

size_t UpdateServer::connectionCount() const { return http_->connections; }

size_t UpdateServer::bodyBytesInFlight() const { return http_->bodyBudget.used(); }

}  // namespace vorunda::server
