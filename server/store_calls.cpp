// The store's own threads and their bounded queue.
#include "server/store_calls.h"

#include <algorithm>

namespace vorunda::server {

StoreCalls::StoreCalls(size_t threads, size_t maxQueued) : maxQueued_(maxQueued) {
  for (size_t i = 0; i < std::max<size_t>(threads, 1); ++i) threads_.emplace_back([this] { serve(); });
}

StoreCalls::~StoreCalls() {
  // The queued calls are moved out under the lock and destroyed only when this destructor returns,
  // after the threads are joined, so none of them runs.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    dropped.swap(queue_);
  }
  ready_.notify_all();
  for (std::thread& t : threads_) t.join();
}

bool StoreCalls::submit(std::function<void()> call) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // With a bound of 0, every call is refused.
    if (stopping_ || queue_.size() >= maxQueued_) return false;
    queue_.push_back(std::move(call));
  }
  ready_.notify_one();
  return true;
}

size_t StoreCalls::queued() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

size_t StoreCalls::running() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

void StoreCalls::serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // The destructor empties the queue when it sets stopping_, so a thread wakes here and returns
    // once its running call has ended.
    if (queue_.empty()) return;  // stopping, and nothing left
    std::function<void()> call = std::move(queue_.front());
    queue_.pop_front();
    // Counted before the lock is released, so running() includes a call from the moment it leaves
    // the queue.
    ++running_;
    lock.unlock();
    call();
    call = nullptr;  // what it holds goes before the next call
    lock.lock();
    --running_;
  }
}

}  // namespace vorunda::server
