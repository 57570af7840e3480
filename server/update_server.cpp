// The update server's routes and its connection handling.
#include "server/update_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <algorithm>
#include <cstdio>
#include <httplib.h>

#include "server/lookup_reply.h"
#include "server/web_text.h"

namespace vorunda::server {
namespace {

using Clock = std::chrono::steady_clock;

// One client connection. Reads are buffered and bounded by the request's deadline; writes
// collect the whole reply, which flush() sends in one go.
class ConnectionStream : public httplib::Stream {
 public:
  ConnectionStream(int fd, const ServerOptions& options) : fd_(fd), options_(options) {}

  bool is_readable() const override { return begin_ < end_ || pollFor(POLLIN, 0); }
  bool is_writable() const override { return true; }

  ssize_t read(char* ptr, size_t size) override {
    if (readBudget_ == 0) {
      overBudget_ = true;
      return -1;
    }
    if (begin_ == end_ && !fill()) return -1;
    const size_t n = std::min({size, end_ - begin_, readBudget_});
    readBudget_ -= n;
    std::memcpy(ptr, buffer_ + begin_, n);
    begin_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    out_.append(ptr, size);
    return static_cast<ssize_t>(size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { address(false, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { address(true, ip, port); }
  socket_t socket() const override { return fd_; }

  // Waits up to the idle time-out for the next request; true when bytes are there.
  // Looks at `serving` every 100 ms so that stopping the server ends idle connections.
  template <class Serving>
  bool awaitRequest(Serving serving) {
    if (begin_ < end_) return true;
    for (int waited = 0; waited < options_.idleTimeoutMs && serving(); waited += 100)
      if (pollFor(POLLIN, std::min(100, options_.idleTimeoutMs - waited))) return true;
    return false;
  }
  // A new request: its deadline starts, and the bytes that cpp-httplib may read for it
  // (the head, and the body of a request other than the lookup) are counted afresh.
  void startRequest() {
    deadline_ = Clock::now() + std::chrono::milliseconds(options_.requestTimeoutMs);
    readBudget_ = kReadBudget;
  }
  // The request read more than its budget (a head of endless header lines, say).
  bool overBudget() const { return overBudget_; }

  // Reads exactly n bytes into `out`. False on end of stream, error or deadline; then
  // timedOut() tells which.
  bool readExact(std::string& out, size_t n) {
    out.resize(n);
    size_t got = std::min(n, end_ - begin_);
    std::memcpy(out.data(), buffer_ + begin_, got);
    begin_ += got;
    while (got < n) {
      if (!waitReadable()) return false;
      const ssize_t r = ::recv(fd_, out.data() + got, n - got, 0);
      if (r <= 0) return false;
      got += static_cast<size_t>(r);
    }
    return true;
  }
  bool timedOut() const { return timedOut_; }

  // Sends the collected reply; false when the client does not take it in time.
  bool flush() {
    size_t sent = 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(options_.writeTimeoutMs);
    while (sent < out_.size()) {
      const ssize_t r = ::send(fd_, out_.data() + sent, out_.size() - sent, MSG_NOSIGNAL);
      if (r > 0) {
        sent += static_cast<size_t>(r);
        continue;
      }
      if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0 || !pollFor(POLLOUT, static_cast<int>(left))) break;
    }
    const bool complete = sent == out_.size();
    out_.clear();
    return complete;
  }
  bool hasPendingOutput() const { return !out_.empty(); }
  void replaceOutput(std::string reply) { out_ = std::move(reply); }

  // Set when the request's body was not consumed, or the client must not send more.
  bool closeAfterReply = false;

  // After a reply to a request whose body was left unread: end our side and read what
  // the client still sends for a short while, so that closing does not reset the
  // connection before the client has read the reply.
  void lingerBeforeClose() {
    ::shutdown(fd_, SHUT_WR);
    char sink[4096];
    size_t drained = 0;
    while (drained < (1u << 20) && pollFor(POLLIN, 500)) {
      const ssize_t r = ::recv(fd_, sink, sizeof sink, 0);
      if (r <= 0) break;
      drained += static_cast<size_t>(r);
    }
  }

 private:
  bool pollFor(short events, int timeoutMs) const {
    pollfd p{fd_, events, 0};
    int r;
    do {
      r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0;
  }

  bool waitReadable() {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
    if (left <= 0 || !pollFor(POLLIN, static_cast<int>(std::min<long long>(left, options_.idleTimeoutMs)))) {
      timedOut_ = true;
      return false;
    }
    return true;
  }

  bool fill() {
    if (!waitReadable()) return false;
    const ssize_t r = ::recv(fd_, buffer_, sizeof buffer_, 0);
    if (r <= 0) return false;
    begin_ = 0;
    end_ = static_cast<size_t>(r);
    return true;
  }

  void address(bool local, std::string& ip, int& port) const {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    const int r = local ? ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len)
                        : ::getpeername(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    ip.clear();
    port = -1;
    if (r != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
      const auto* in = reinterpret_cast<sockaddr_in*>(&a);
      inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
      port = ntohs(in->sin_port);
    } else if (a.ss_family == AF_INET6) {
      const auto* in = reinterpret_cast<sockaddr_in6*>(&a);
      inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
      port = ntohs(in->sin6_port);
    }
    ip = text;
  }

  int fd_;
  const ServerOptions& options_;
  char buffer_[16384];
  size_t begin_ = 0, end_ = 0;
  std::string out_;
  Clock::time_point deadline_ = Clock::now();
  bool timedOut_ = false;
  static constexpr size_t kReadBudget = 128 * 1024;
  size_t readBudget_ = kReadBudget;
  bool overBudget_ = false;
};

thread_local ConnectionStream* currentConnection = nullptr;

constexpr const char* kTimedOutReply =
    "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Length: 19\r\n"
    "Content-Type: text/plain; charset=utf-8\r\n\r\nrequest timed out\r\n";
constexpr const char* kTooLargeReply =
    "HTTP/1.1 431 Request Header Fields Too Large\r\nConnection: close\r\nContent-Length: 24\r\n"
    "Content-Type: text/plain; charset=utf-8\r\n\r\nrequest head too large\r\n";

void plainReply(httplib::Response& res, int status, const std::string& reason) {
  res.status = status;
  res.set_content(reason + "\r\n", "text/plain; charset=utf-8");
}

// Decimal Content-Length value; false for anything else.
bool parseLength(const std::string& text, size_t& value) {
  if (text.empty() || text.size() > 18) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<size_t>(c - '0');
  }
  return true;
}

}  // namespace

class UpdateServer::Http : public httplib::Server {
 public:
  Http(SignatureStore& store, ServerOptions options) : store_(store), options_(std::move(options)) {
    const size_t threads = options_.threads;
    new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    set_keep_alive_max_count(options_.maxRequestsPerConnection);
    set_keep_alive_timeout((options_.idleTimeoutMs + 999) / 1000);
    set_payload_max_length(64 * 1024);
    set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      if (req.path == "/nimora/lookup/" && req.method == "POST") {
        lookup(req, res);
        return HandlerResponse::Handled;
      }
      return HandlerResponse::Unhandled;
    });
    Get("/nimora/version/", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(options_.stamp, "text/plain");
    });
    // CONFIG's RedirectUrl ends in "/redirect?"; both forms lead to the same table.
    Get("/redirect/", [this](const httplib::Request& req, httplib::Response& res) { redirect(req, res); });
    Get("/redirect", [this](const httplib::Request& req, httplib::Response& res) { redirect(req, res); });
    Get(R"(/pages/([a-z]{2}-[a-z]{2})/([a-z0-9_]+))", [](const httplib::Request& req, httplib::Response& res) {
      const std::string lang = req.matches[1], kind = req.matches[2];
      if (pageLanguage(lang) != lang || !isRedirectKind(kind)) return plainReply(res, 404, "no such page");
      res.set_content(defaultPageHtml(kind, lang), "text/html; charset=utf-8");
    });
    Get(R"(/(en|de|fr)/malware/)", [this](const httplib::Request& req, httplib::Response& res) {
      encyclopedia(req, res);
    });
    set_error_handler([](const httplib::Request&, httplib::Response& res) {
      if (res.body.empty()) {
        const char* reason = res.status == 404 ? "not found" : res.status == 413 ? "request too large"
                             : res.status == 414 ? "request target too long" : "bad request";
        plainReply(res, res.status, reason);
      }
    });
  }

 private:
  // Runs in a worker thread for one accepted connection: the keep-alive loop of
  // cpp-httplib's, with our stream in place of its socket stream.
  bool process_and_close_socket(socket_t sock) override {
    {
      ConnectionStream stream(sock, options_);
      currentConnection = &stream;
      size_t left = options_.maxRequestsPerConnection;
      while (left > 0 && stream.awaitRequest([this] { return svr_sock_ != INVALID_SOCKET; })) {
        stream.startRequest();
        stream.closeAfterReply = false;
        bool closed = false;
        bool ok = process_request(stream, left == 1, closed, nullptr);
        if (stream.timedOut() || stream.overBudget()) {
          // Whatever the request handling made of a request cut off by its deadline or
          // its size, the client hears why, and the connection ends.
          stream.replaceOutput(stream.timedOut() ? kTimedOutReply : kTooLargeReply);
          stream.closeAfterReply = true;
          ok = false;
        }
        const bool sent = stream.flush();
        if (stream.closeAfterReply && sent) stream.lingerBeforeClose();
        if (!ok || closed || !sent || stream.closeAfterReply) break;
        --left;
      }
      currentConnection = nullptr;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return true;
  }

  void refuse(httplib::Response& res, int status, const std::string& reason) {
    plainReply(res, status, reason);
    res.set_header("Connection", "close");
    currentConnection->closeAfterReply = true;
  }

  void lookup(const httplib::Request& req, httplib::Response& res) {
    ConnectionStream* stream = currentConnection;
    if (stream == nullptr) return plainReply(res, 500, "no connection");
    if (req.has_header("Transfer-Encoding"))
      return refuse(res, 411, "send the lookup with a Content-Length, not chunked");
    size_t length = 0;
    if (!req.has_header("Content-Length")) return refuse(res, 411, "Content-Length required");
    if (!parseLength(req.get_header_value("Content-Length"), length)) return refuse(res, 400, "bad Content-Length");
    if (length > options_.maxBodyBytes)
      return refuse(res, 413, "lookup body over " + std::to_string(options_.maxBodyBytes) + " bytes");
    // A client that waits for "100 Continue" gets it now, not with the reply.
    if (stream->hasPendingOutput() && !stream->flush()) return refuse(res, 400, "client gone");
    std::string body;
    if (!stream->readExact(body, length)) {
      return refuse(res, stream->timedOut() ? 408 : 400,
                    stream->timedOut() ? "request timed out" : "body shorter than its Content-Length");
    }
    if (options_.transportOnly) return res.set_content("", "text/plain");

    LookupDocument doc;
    const LookupParseResult parsed = parseLookupBody(req.get_header_value("Content-Type"), body, options_.limits, doc);
    switch (parsed.status) {
      case LookupParseStatus::Ok: break;
      case LookupParseStatus::NotMultipart: return plainReply(res, 415, parsed.reason);
      case LookupParseStatus::TooLarge: return plainReply(res, 413, parsed.reason);
      default: return plainReply(res, 400, parsed.reason);
    }
    std::vector<SectionMatch> matches;
    std::string error;
    if (!store_.lookup(doc.sections, matches, error)) {
      std::fprintf(stderr, "vorunda-server: lookup: %s\n", error.c_str());
      return plainReply(res, 503, "signature store unavailable");
    }
    std::string reply;
    const size_t found = composeLookupReply(matches, reply);
    if (options_.recordStatistics && !store_.recordLookup(doc.summary, static_cast<uint32_t>(found), error))
      std::fprintf(stderr, "vorunda-server: statistics: %s\n", error.c_str());
    res.set_content(reply, "text/plain; charset=windows-1252");
  }

  void redirect(const httplib::Request& req, httplib::Response& res) {
    const std::string kind = req.get_param_value("t");
    if (kind.empty()) return plainReply(res, 400, "no link kind (t=)");
    if (!isRedirectKind(kind)) return plainReply(res, 404, "unknown link kind");
    const std::string target = options_.redirects.target(kind, pageLanguage(req.get_param_value("l")));
    res.status = 302;
    res.set_header("Location", target);
    res.set_content("<!DOCTYPE html>\n<html><body><a href=\"" + htmlEscape(target) + "\">" + htmlEscape(target) +
                        "</a></body></html>\n",
                    "text/html; charset=utf-8");
  }

  void encyclopedia(const httplib::Request& req, httplib::Response& res) {
    const std::string lang = req.matches[1];
    const size_t question = req.target.find('?');
    const std::string name =
        question == std::string::npos ? std::string() : percentDecode(std::string_view(req.target).substr(question + 1));
    MalwareInfo info;
    std::string error;
    if (!name.empty() && store_.findMalware(name, info, error)) {
      res.set_content(encyclopediaPageHtml(info, lang), "text/html; charset=utf-8");
      return;
    }
    if (!error.empty()) {
      std::fprintf(stderr, "vorunda-server: encyclopedia: %s\n", error.c_str());
      return plainReply(res, 503, "signature store unavailable");
    }
    res.status = 404;
    res.set_content(notInEncyclopediaHtml(name, lang), "text/html; charset=utf-8");
  }

  SignatureStore& store_;
  ServerOptions options_;
};

UpdateServer::UpdateServer(SignatureStore& store, ServerOptions options)
    : http_(std::make_unique<Http>(store, std::move(options))) {}

UpdateServer::~UpdateServer() = default;

int UpdateServer::bind(const std::string& address, int port) {
  if (port == 0) return http_->bind_to_any_port(address);
  return http_->bind_to_port(address, port) ? port : -1;
}

bool UpdateServer::run() { return http_->listen_after_bind(); }

void UpdateServer::stop() { http_->stop(); }

bool UpdateServer::isRunning() const { return http_->is_running(); }

}  // namespace vorunda::server
