// The background writer of lookup statistics.
#include "server/statistics_writer.h"

#include <algorithm>

#include "server/operator_log.h"

namespace vorunda::server {
namespace {

// The heap buffer of a text, beyond what its object holds inline.
size_t textBytes(const std::string& text) {
  return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}

}  // namespace

size_t StatisticsWriter::footprint(const PendingLookup& p) {
  return sizeof(PendingLookup) + textBytes(p.summary.os) + textBytes(p.summary.langid) +
         textBytes(p.summary.refer);
}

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
  // The copy is made, and its texts trimmed to their length, outside the lock.
  PendingLookup entry{summary, matches};
  entry.summary.os.shrink_to_fit();
  entry.summary.langid.shrink_to_fit();
  entry.summary.refer.shrink_to_fit();
  const size_t bytes = footprint(entry);
  bool first;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    first = pending_.empty();
    pending_.push_back(std::move(entry));
    pendingBytes_ += bytes;
    trim();
  }
  // Only the first summary of a batch wakes the writer; it gathers the rest itself.
  if (first) changed_.notify_one();
}

void StatisticsWriter::trim() {
  while (!pending_.empty() && (pending_.size() > timing_.maxPending || pendingBytes_ > timing_.maxPendingBytes)) {
    pendingBytes_ -= footprint(pending_.front());
    pending_.pop_front();
    ++dropped_;
  }
}

size_t StatisticsWriter::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_.size() + inFlight_;
}

uint64_t StatisticsWriter::dropped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropped_;
}

uint64_t StatisticsWriter::refusedBatches() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return refusedBatches_;
}

size_t StatisticsWriter::pendingBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pendingBytes_;
}

bool StatisticsWriter::flush(std::string& error) { return writeQueued(error); }

bool StatisticsWriter::writeQueued(std::string& error) {
  bool more = true;
  while (more)
    if (!writeBatch(error, more)) return false;
  return true;
}

bool StatisticsWriter::writeBatch(std::string& error, bool& more) {
  std::lock_guard<std::mutex> writing(writing_);
  std::vector<PendingLookup> batch;
  size_t bytes = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t n = std::min(pending_.size(), std::max<size_t>(timing_.batchSize, 1));
    batch.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      bytes += footprint(pending_.front());
      batch.push_back(std::move(pending_.front()));
      pending_.pop_front();
    }
    pendingBytes_ -= bytes;
    inFlight_ = batch.size();
    more = !pending_.empty();
  }
  if (batch.empty()) return true;
  const bool written = write_(batch, error);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    inFlight_ = 0;
    if (!written) {
      ++refusedBatches_;
      // Back in front of what arrived meanwhile, within the bounds.
      for (auto it = batch.rbegin(); it != batch.rend(); ++it) pending_.push_front(std::move(*it));
      pendingBytes_ += bytes;
      trim();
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
