// The signature store in one SQLite file: created with its schema and seeded with the
// demonstration set on first open. Every statement is prepared once per connection;
// each worker thread borrows a connection of its own from a small pool.
//
// A lookup asks the database only for digests that a memory filter of all known digests
// lets through (with 1 % matches that spares 99 % of the index probes); the filter is
// dropped when this store adds signatures, and rebuilt when the store's generation,
// counted up by a trigger on every new signature, has moved; that is looked at once a
// second, so signatures that another process adds are used within a second. Lookup summaries are written by a
// background thread in batches, one transaction each.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/signature_store.h"

struct sqlite3;

namespace vorunda::server {

class SqliteStore : public SignatureStore {
 public:
  // Opens the database at `path`, creating and seeding it when it does not exist yet.
  // Returns nullptr with `error` set (the file and SQLite's message) on failure.
  static std::unique_ptr<SqliteStore> open(const std::string& path, std::string& error);
  ~SqliteStore() override;

  bool lookup(const std::vector<SignatureSection>& sections, std::vector<SectionMatch>& matches,
              std::string& error) override;
  // Queues the summary; the background writer stores it within 100 ms.
  bool recordLookup(const LookupSummary& summary, uint32_t matchCount, std::string& error) override;
  bool addSignatures(const std::string& name, const std::string& description,
                     const std::vector<SignatureRow>& signatures, std::string& error) override;
  bool removeSignatures(const std::string& name, DigestKind kind, const std::string& digest,
                        uint64_t& removed, std::string& error) override;
  bool listSignatures(const std::string& name, const std::function<void(const SignatureRow&)>& row,
                      std::string& error) override;
  bool findMalware(const std::string& name, MalwareInfo& info, std::string& error) override;
  // Writes the queued summaries first, so the figures include every recorded lookup.
  bool statistics(StoreStatistics& stats, std::string& error) override;

  // SQLite's query plan of the digest probe, one line per step, for the tests that
  // guard its index use.
  std::string lookupPlan();

  struct Connection;
  struct PendingLookup {
    LookupSummary summary;
    uint32_t matches;
  };
  // Open addressing over 64-bit keys (never 0: the kind sits in the top bits).
  struct DigestFilter {
    int64_t generation = -1;
    std::vector<uint64_t> slots;
    unsigned shift = 60;
    void build(const std::vector<uint64_t>& keys);
    bool contains(uint64_t key) const;
    mutable std::atomic<int64_t> checkedAtMs{0};  // when the generation was last compared
  };

 private:
  explicit SqliteStore(std::string path);
  std::unique_ptr<Connection> acquire(std::string& error);
  void release(std::unique_ptr<Connection> connection);

  std::shared_ptr<const DigestFilter> currentFilter(Connection& c, std::string& error);
  bool writePending(std::string& error);
  void writeLoop();

  std::string path_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Connection>> idle_;

  std::mutex filterMutex_;
  std::shared_ptr<const DigestFilter> filter_;

  std::mutex pendingMutex_;
  std::condition_variable pendingChanged_;
  std::vector<PendingLookup> pending_;
  bool stopping_ = false;
  std::mutex writeMutex_;  // one batch at a time
  std::thread writer_;
};

}  // namespace vorunda::server
