// A `vorunda-server serve` process for tests and benchmarks that need the server as its
// own process: on the given port (0 picks one) with SO_REUSEPORT, stopped by SIGTERM.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

extern char** environ;

namespace vorunda::server::testing {

// The port it prints is read back; 0 when it did not start.
class ServerProcess {
 public:
  ServerProcess(const std::string& binary, const std::string& db, int port, const std::string& stamp) {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string portText = std::to_string(port);
    const char* argv[] = {binary.c_str(), "serve", "--db", db.c_str(), "--port", portText.c_str(),
                          "--reuse-port", "--stamp", stamp.c_str(), nullptr};
    if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    std::sscanf(line.c_str(), "listening on 127.0.0.1:%d", &port_);
  }
  ~ServerProcess() { stop(); }
  int port() const { return port_; }
  // SIGTERM, then the exit code (-1 when it did not exit normally).
  int stop() {
    if (pid_ <= 0) return exit_;
    ::kill(pid_, SIGTERM);
    int status = 0;
    exit_ = ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = 0;
    return exit_;
  }

 private:
  pid_t pid_ = 0;
  int port_ = 0;
  int exit_ = -1;
};

}  // namespace vorunda::server::testing
