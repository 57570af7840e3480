// The statistics queue's bounds: a store that refuses every batch fills the queue up to its
// number and memory bounds, the oldest summaries go first, and once the store takes them
// the newest are written in the order they came.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "server/statistics_writer.h"

namespace vorunda::server {
namespace {

struct RefusingThenAccepting {
  std::atomic<bool> accept{false};
  std::atomic<int> refusals{0};
  std::mutex mutex;
  std::vector<uint64_t> written;  // scanSeconds of what was written, in order

  StatisticsWriter::WriteBatch writer() {
    return [this](const std::vector<PendingLookup>& batch, std::string& error) {
      if (!accept) {
        ++refusals;
        error = "refused";
        return false;
      }
      std::lock_guard<std::mutex> lock(mutex);
      for (const PendingLookup& p : batch) written.push_back(p.summary.scanSeconds);
      return true;
    };
  }
};

TEST(StatisticsWriter, DropsTheOldestAtEitherBoundAndWritesTheRestInOrder) {
  const std::string longText(259, 'x');
  LookupSummary shortSummary{0, "6.1", "en-us", "", 1, 0, 0};
  LookupSummary longSummary{0, longText, longText, longText, 1, 0, 0};
  const size_t longFootprint = StatisticsWriter::footprint({longSummary, 0});
  const struct {
    const char* why;
    LookupSummary summary;
    size_t maxPending, maxPendingBytes, added, kept;
  } cases[] = {
      {"the number bound", shortSummary, 100, 1u << 30, 250, 100},
      {"the memory bound", longSummary, 1000000, 40 * longFootprint, 250, 40},
      {"within both bounds", shortSummary, 1000, 1u << 30, 250, 250},
  };
  for (const auto& c : cases) {
    RefusingThenAccepting store;
    StatisticsWriter::Timing timing;
    timing.gather = std::chrono::milliseconds(1);
    timing.retry = std::chrono::milliseconds(5);
    timing.maxPending = c.maxPending;
    timing.maxPendingBytes = c.maxPendingBytes;
    timing.batchSize = 7;  // several batches, each put back while refused
    StatisticsWriter writer(store.writer(), timing);
    for (size_t i = 0; i < c.added; ++i) {
      LookupSummary s = c.summary;
      s.scanSeconds = i;
      writer.add(s, 0);
    }
    // Refused a few times: batches were taken from the queue and put back.
    for (int i = 0; i < 2000 && store.refusals < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(store.refusals, 3) << c.why;
    EXPECT_EQ(writer.pending(), c.kept) << c.why;
    EXPECT_EQ(writer.dropped(), c.added - c.kept) << c.why;
    EXPECT_LE(writer.pendingBytes(), c.maxPendingBytes) << c.why;
    store.accept = true;
    std::string error;
    ASSERT_TRUE(writer.flush(error)) << c.why << ": " << error;
    EXPECT_EQ(writer.refusedBatches(), static_cast<uint64_t>(store.refusals)) << c.why;
    EXPECT_EQ(writer.pending(), 0u) << c.why;
    EXPECT_EQ(writer.pendingBytes(), 0u) << c.why;
    std::lock_guard<std::mutex> lock(store.mutex);
    ASSERT_EQ(store.written.size(), c.kept) << c.why;
    for (size_t k = 0; k < c.kept; ++k) EXPECT_EQ(store.written[k], c.added - c.kept + k) << c.why << " #" << k;
  }
}

}  // namespace
}  // namespace vorunda::server
