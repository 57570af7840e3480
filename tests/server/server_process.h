// A `vorunda-server serve` process for tests and benchmarks that need the server as its
// own process, stopped by SIGTERM (or killed outright where a test needs a crash).
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace vorunda::server::testing {

// The port it prints is read back; 0 when it did not start.
class ServerProcess {
 public:
  // `vorunda-server serve --db DB --port PORT --reuse-port --stamp STAMP`.
  ServerProcess(const std::string& binary, const std::string& db, int port, const std::string& stamp)
      : ServerProcess(binary, {"serve", "--db", db, "--port", std::to_string(port), "--reuse-port",
                               "--stamp", stamp}) {}

  // `binary` with the given arguments, which must start the server ("serve ...").
  ServerProcess(const std::string& binary, const std::vector<std::string>& arguments) {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') firstLine_ += c;
    ::close(out[0]);
    std::sscanf(firstLine_.c_str(), "listening on 127.0.0.1:%d", &port_);
  }
  ~ServerProcess() { stop(); }
  int port() const { return port_; }
  // What the server printed first (the "listening on" line when it started).
  const std::string& firstLine() const { return firstLine_; }
  // SIGTERM, then the exit code (-1 when it did not exit normally).
  int stop() {
    if (pid_ <= 0) return exit_;
    ::kill(pid_, SIGTERM);
    int status = 0;
    exit_ = ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = 0;
    return exit_;
  }
  // SIGKILL, as a crash or an operator's kill -9 ends it; waits for it to be gone.
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
  int port_ = 0;
  int exit_ = -1;
  std::string firstLine_;
};

}  // namespace vorunda::server::testing
