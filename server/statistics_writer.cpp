// The background writer of lookup statistics.
#include "server/statistics_writer.h"

#include "server/operator_log.h"

namespace vorunda::server {

StatisticsWriter::StatisticsWriter(WriteBatch write, Timing timing)
    : write_(std::move(write)), timing_(timing), thread_([this] { loop(); }) {}

StatisticsWriter::~StatisticsWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_one();
  thread_.join();
  std::string error;
  if (!writeQueued(error))
    operatorLog().report("statistics", error + "; " + std::to_string(pending()) + " lookups not recorded");
}

void StatisticsWriter::add(const LookupSummary& summary, uint32_t matches) {
  bool first;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    first = pending_.empty();
    if (pending_.size() >= timing_.maxPending) {
      pending_.erase(pending_.begin());
      ++dropped_;
    }
    pending_.push_back({summary, matches});
  }
  // Only the first summary of a batch wakes the writer; it gathers the rest itself.
  if (first) changed_.notify_one();
}

size_t StatisticsWriter::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_.size() + inFlight_;
}

uint64_t StatisticsWriter::dropped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropped_;
}

bool StatisticsWriter::flush(std::string& error) { return writeQueued(error); }

bool StatisticsWriter::writeQueued(std::string& error) {
  std::lock_guard<std::mutex> writing(writing_);
  std::vector<PendingLookup> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(pending_);
    inFlight_ = batch.size();
  }
  if (batch.empty()) return true;
  const bool written = write_(batch, error);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    inFlight_ = 0;
    if (!written) {
      // Back in front of what arrived meanwhile, within the bound.
      batch.insert(batch.end(), std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
      if (batch.size() > timing_.maxPending) {
        const size_t excess = batch.size() - timing_.maxPending;
        batch.erase(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(excess));
        dropped_ += excess;
      }
      pending_.swap(batch);
    }
  }
  // The background thread may have found the queue empty while this batch was out.
  if (!written) changed_.notify_one();
  return written;
}

void StatisticsWriter::loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    changed_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
    // Gather for a moment so that a busy server writes one transaction per batch.
    changed_.wait_for(lock, timing_.gather, [this] { return stopping_; });
    if (stopping_) break;
    lock.unlock();
    std::string error;
    const bool written = writeQueued(error);
    if (!written) operatorLog().report("statistics", error + "; the lookups stay queued and are tried again");
    lock.lock();
    if (!written) changed_.wait_for(lock, timing_.retry, [this] { return stopping_; });
  }
}

}  // namespace vorunda::server
