// The signature store in one SQLite file, for a server on one machine: created with its
// schema and seeded with the demonstration set on first open. Each worker thread borrows
// a connection of its own from a small pool.
//
// The store heals itself: a connection on which an operation failed is closed, not
// returned to the pool, and when the file at the path is replaced (deleted and put back,
// say) the connections to the old file are dropped within a quarter of a second, so the
// server serves from whatever file is at its path. A lookup asks the database only for
// digests that the memory filter lets through; the filter is rebuilt when the store's
// generation (counted up by a trigger on every new signature) moves, which is looked at
// once a second, and whenever the file or a connection changed. Lookup summaries go
// through a StatisticsWriter: written in batches, retried while the file refuses them.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "server/database_store.h"
#include "server/sqlite_connection.h"

namespace vorunda::server {

class SqliteStore final : public DatabaseStore<SqliteConnection> {
 public:
  // Opens the database at `path`, creating and seeding it when it does not exist yet.
  // Returns nullptr with `error` set (the file and SQLite's message) on failure.
  static std::unique_ptr<SqliteStore> open(const std::string& path, std::string& error,
                                           StatisticsWriter::Timing timing = {});
  ~SqliteStore() override;

  // SQLite's query plan of the digest probe, one line per step, for the tests that
  // guard its index use.
  std::string lookupPlan();

 private:
  explicit SqliteStore(std::string path) : path_(std::move(path)) {}
  // Hands out only connections to the file now at the path, and takes back only those
  // that did not break.
  std::unique_ptr<SqliteConnection> acquire(std::string& error) override;
  void release(std::unique_ptr<SqliteConnection> connection) override;
  bool currentFile(FileIdentity& identity);

  bool readDigestKeys(SqliteConnection& c, std::optional<int64_t> known, int64_t& generation,
                      std::vector<uint64_t>& keys, std::string& error) override;
  bool writeBatch(const std::vector<PendingLookup>& batch, std::string& error) override;
  bool readStatistics(StoreStatistics& stats, std::string& error) override;
  bool beginWrite(SqliteConnection& c, std::string& error) override;
  bool finish(SqliteConnection& c, bool ok, std::string& error) override;
  bool matchFiltered(SqliteConnection& c, const std::vector<SignatureSection>& sections, const DigestFilter& filter,
                     std::vector<SectionMatch>& matches, std::string& error) override;
  bool insertSignatures(SqliteConnection& c, const std::string& name, const std::string& description,
                        const std::vector<SignatureRow>& signatures, std::string& error) override;
  bool findMalwareId(SqliteConnection& c, const std::string& name, int64_t& id, std::string& error) override;
  bool deleteMalware(SqliteConnection& c, int64_t id, uint64_t& removed, std::string& error) override;
  bool deleteSignature(SqliteConnection& c, int64_t id, DigestKind kind, const std::string& digest, uint64_t& removed,
                       std::string& error) override;
  bool readSignatures(SqliteConnection& c, const std::string& name,
                      const std::function<void(const SignatureRow&)>& row, std::string& error) override;
  bool readMalware(SqliteConnection& c, const std::string& name, MalwareInfo& info, bool& found,
                   std::string& error) override;

  std::string path_;
  FileIdentity file_;  // of the file the pool's connections are on, guarded by mutex_
  std::atomic<int64_t> fileCheckedAtMs_{0};
};

}  // namespace vorunda::server
