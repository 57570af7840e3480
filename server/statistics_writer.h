// Lookup summaries on their way to a store: queued by the request threads, written in
// batches by one background thread, one transaction a batch. A batch that cannot be
// written goes back to the front of the queue and is tried again, so a store that fails
// for a while loses no statistics; only a queue grown past its bounds (a number of
// summaries and their bytes) drops its oldest, each drop in constant time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/lookup_document.h"

namespace vorunda::server {

struct PendingLookup {
  LookupSummary summary;
  uint32_t matches = 0;
};

class StatisticsWriter {
 public:
  // Writes one batch in one transaction: all of it or nothing.
  using WriteBatch = std::function<bool(const std::vector<PendingLookup>& batch, std::string& error)>;

  struct Timing {
    std::chrono::milliseconds gather{100};  // a batch collects for this long
    std::chrono::milliseconds retry{1000};  // wait after a failed batch
    size_t maxPending = 1000000;             // queued summaries at most
    size_t maxPendingBytes = 32u << 20;      // and the memory they hold at most
    size_t batchSize = 10000;                // summaries in one transaction at most
  };

  // The memory one queued summary holds: its slot and its texts' buffers.
  static size_t footprint(const PendingLookup& p);

  StatisticsWriter(WriteBatch write, Timing timing);
  // Stops the thread and makes one last attempt at what is queued.
  ~StatisticsWriter();
  StatisticsWriter(const StatisticsWriter&) = delete;
  StatisticsWriter& operator=(const StatisticsWriter&) = delete;

  void add(const LookupSummary& summary, uint32_t matches);
  // Writes everything queued now, batch by batch; false with `error` when the store
  // refuses (the summaries not written stay queued).
  bool flush(std::string& error);
  // Summaries not yet written, the batch being written included.
  size_t pending() const;
  uint64_t dropped() const;
  // Batches the store refused since the writer started (each is tried again).
  uint64_t refusedBatches() const;
  // The memory the queued summaries hold, by footprint().
  size_t pendingBytes() const;

 private:
  // Writes one batch from the front of the queue; `more` tells whether any is left.
  bool writeBatch(std::string& error, bool& more);
  bool writeQueued(std::string& error);
  // Drops the oldest until the queue is within its bounds. Under mutex_.
  void trim();
  void loop();

  WriteBatch write_;
  Timing timing_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<PendingLookup> pending_;
  size_t pendingBytes_ = 0;  // footprint of pending_
  size_t inFlight_ = 0;
  uint64_t dropped_ = 0;
  uint64_t refusedBatches_ = 0;
  bool stopping_ = false;
  std::mutex writing_;  // one batch at a time
  std::thread thread_;
};

}  // namespace vorunda::server
