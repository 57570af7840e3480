// Test support for the update server: a lookup request composed the way the program
// sends it, a raw loopback client, and a server running on a free port in a thread.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server/sqlite_store.h"
#include "server/update_server.h"

namespace vorunda::server::testing {

// Asks `condition` every 5 ms until it holds or `bound` has passed; returns whether it
// held. For tests that need the server to have reached a state, instead of a fixed wait.
template <class Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// One file's signatures as the program writes them in a signature section.
struct FileDigests {
  std::string sig1, sig2, sig3, sig8, path;
};

// UTF-16LE bytes of UTF-8 text (characters of the Basic Multilingual Plane).
inline std::string utf16le(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned cp = static_cast<unsigned char>(utf8[i]);
    size_t extra = cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
    if (extra) cp &= extra == 2 ? 0x0F : 0x1F;
    for (size_t k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += extra + 1;
    out += static_cast<char>(cp & 0xFF);
    out += static_cast<char>(cp >> 8);
  }
  return out;
}

// The lookup document (without byte-order mark) in the program's layout: the general
// block, one trace section per entry of `traces` (name, path), the signature sections.
inline std::string lookupDocument(const std::vector<FileDigests>& files,
                                  const std::vector<std::pair<std::string, std::string>>& traces = {},
                                  const std::string& refer = "vorunda") {
  std::string text = "[General]\r\n\r\ntime=12\r\n\r\nos=6.1\r\n\r\nlangid=en-us\r\n\r\nrefer=" + refer +
                     "\r\n\r\nnum=" + std::to_string(files.size()) + "\r\n\r\ntraces=" +
                     std::to_string(traces.size()) + "\r\n\r\n";
  for (size_t k = 0; k < traces.size(); ++k)
    text += "[t" + std::to_string(k + 1) + "]\r\nname=" + traces[k].first + "\r\npath=" + traces[k].second + "\r\n\r\n";
  for (size_t n = 0; n < files.size(); ++n) {
    const FileDigests& f = files[n];
    text += "\r\n[" + std::to_string(n + 1) + "]\r\nsig1=" + f.sig1 + "\r\nsig2=" + f.sig2 + "\r\nsig3=" + f.sig3 +
            "\r\nsig8=" + f.sig8 + "\r\npath=" + f.path + "\r\n";
  }
  text += "\r\n";
  return utf16le(text);
}

constexpr const char* kPartHead =
    "--123123123123\r\nContent-Disposition: form-data; name=\"SignaturesFile\"; "
    "filename=\"Signatures.txt\"\r\nContent-Type: text/plain\r\n\r\n";
constexpr const char* kClosingBoundary = "\r\n--123123123123--\r\n";

// The multipart body around a document: part head, byte-order mark, document, boundary.
inline std::string lookupBody(const std::string& document) {
  return std::string(kPartHead) + "\xFF\xFE" + document + kClosingBoundary;
}

// The whole POST as the program sends it (no Connection header).
inline std::string lookupRequest(const std::string& body, const std::string& contentType =
                                                              "multipart/form-data; boundary=123123123123") {
  return "POST /nimora/lookup/ HTTP/1.1\r\nHost: localhost\r\nUser-Agent: Quorvex\r\nContent-Type: " + contentType +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A digest of `length` hexadecimal digits derived from `seed`, for made-up files.
inline std::string fakeDigest(uint64_t seed, size_t length) {
  std::mt19937_64 random(seed);
  std::string out;
  while (out.size() < length) out += "0123456789abcdef"[random() % 16];
  return out;
}

struct Reply {
  int status = 0;
  std::string head;  // status line and headers, up to and including CR LF CR LF
  std::string body;
};

// A blocking loopback client with a receive time-out so a broken server fails the test
// instead of hanging it.
class Client {
 public:
  // `from`, when given, is the loopback address the connection comes from (127.0.0.2, ...).
  explicit Client(int port, int receiveTimeoutSeconds = 10, const char* from = nullptr) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (from != nullptr) {
      sockaddr_in local{};
      local.sin_family = AF_INET;
      ::inet_pton(AF_INET, from, &local.sin_addr);
      if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{receiveTimeoutSeconds, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Client() { close(); }
  bool connected() const { return connected_; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // Sends `bytes` in writes of at most `piece` bytes.
  bool send(const std::string& bytes, size_t piece = 1u << 30) {
    for (size_t at = 0; at < bytes.size();) {
      const ssize_t r = ::send(fd_, bytes.data() + at, std::min(piece, bytes.size() - at), MSG_NOSIGNAL);
      if (r <= 0) return false;
      at += static_cast<size_t>(r);
    }
    return true;
  }

  // True when the server has closed or reset the connection by now, with nothing left to
  // read; unlike closedByServer it does not wait.
  bool closedAlready() {
    char byte;
    const ssize_t r = ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  }

  // Waits for data and returns what one recv call of at most `size` bytes gives.
  std::string receiveOnce(size_t size = 1024) {
    std::string out(size, '\0');
    const ssize_t r = ::recv(fd_, out.data(), size, 0);
    out.resize(r > 0 ? static_cast<size_t>(r) : 0);
    return out;
  }

  // Reads one reply framed by its Content-Length. False when the connection ends or
  // times out first.
  bool receive(Reply& reply) {
    reply = Reply{};
    size_t end;
    while ((end = pending_.find("\r\n\r\n")) == std::string::npos)
      if (!more()) return false;
    reply.head = pending_.substr(0, end + 4);
    pending_.erase(0, end + 4);
    if (std::sscanf(reply.head.c_str(), "HTTP/1.1 %d", &reply.status) != 1) return false;
    size_t length = 0;
    const size_t at = reply.head.find("\r\nContent-Length: ");
    if (at != std::string::npos) length = std::stoul(reply.head.substr(at + 18));
    while (pending_.size() < length)
      if (!more()) return false;
    reply.body = pending_.substr(0, length);
    pending_.erase(0, length);
    return true;
  }

  // What the server has sent so far without waiting; `ended` tells whether it closed.
  std::string receiveNow(bool& ended) {
    char buffer[4096];
    const ssize_t r = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    ended = r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    return r > 0 ? std::string(buffer, static_cast<size_t>(r)) : std::string();
  }

  // True when the server closes the connection (recv returns 0) within the time-out.
  bool closedByServer() {
    char c;
    return ::recv(fd_, &c, 1, 0) == 0;
  }

 private:
  bool more() {
    char buffer[65536];
    const ssize_t r = ::recv(fd_, buffer, sizeof buffer, 0);
    if (r <= 0) return false;
    pending_.append(buffer, static_cast<size_t>(r));
    return true;
  }

  int fd_ = -1;
  bool connected_ = false;
  std::string pending_;
};

// A temporary directory removed with its contents at the end of the scope.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/vorunda-server-test-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A server on a free loopback port serving in a thread, with its own new SQLite store or
// with a store the test hands in.
class RunningServer {
 public:
  explicit RunningServer(ServerOptions options = {}) {
    std::string error;
    own_ = SqliteStore::open(dir_.file("signatures.db"), error);
    if (!own_) {
      error_ = error;
      return;
    }
    start(*own_, std::move(options));
  }
  RunningServer(SignatureStore& store, ServerOptions options) { start(store, std::move(options)); }
  ~RunningServer() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }
  SignatureStore& store() { return *store_; }
  UpdateServer& server() { return *server_; }
  const std::string& error() const { return error_; }

 private:
  void start(SignatureStore& store, ServerOptions options) {
    store_ = &store;
    server_ = std::make_unique<UpdateServer>(store, std::move(options));
    port_ = server_->bind("127.0.0.1", 0, &error_);
    if (port_ > 0) {
      thread_ = std::thread([this] { server_->run(); });
      // stop() only reaches a server that has started listening.
      for (int i = 0; i < 5000 && !server_->isRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  TempDir dir_;
  std::unique_ptr<SqliteStore> own_;
  SignatureStore* store_ = nullptr;
  std::unique_ptr<UpdateServer> server_;
  std::thread thread_;
  int port_ = -1;
  std::string error_;
};

}  // namespace vorunda::server::testing
