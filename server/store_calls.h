// The threads that call the signature store, apart from the network threads: a fixed
// number of them and a bounded queue, so that a slow or silent database holds only these
// threads and the queue, while the connections, the version query and the pages go on.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vorunda::server {

class StoreCalls {
 public:
  StoreCalls(size_t threads, size_t maxQueued);
  // Drops what is still queued, lets the running calls end and joins the threads.
  ~StoreCalls();
  StoreCalls(const StoreCalls&) = delete;
  StoreCalls& operator=(const StoreCalls&) = delete;

  // Queues `call` for the next free thread. False, and `call` dropped, when the queue
  // already holds its bound: the caller answers at once instead of waiting.
  bool submit(std::function<void()> call);
  // Calls waiting for a thread, and calls running.
  size_t queued() const;
  size_t running() const;

 private:
  void serve();

  const size_t maxQueued_;
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  size_t running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace vorunda::server
