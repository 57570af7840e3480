// The signature store in one SQLite file: created with its schema and seeded with the
// demonstration set on first open. Every statement is prepared once per connection;
// each worker thread borrows a connection of its own from a small pool.
#pragma once

#include <memory>
#include <mutex>
#include <string>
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
  bool recordLookup(const LookupSummary& summary, uint32_t matchCount, std::string& error) override;
  bool addSignatures(const std::string& name, const std::string& description,
                     const std::vector<SignatureRow>& signatures, std::string& error) override;
  bool removeSignatures(const std::string& name, DigestKind kind, const std::string& digest,
                        uint64_t& removed, std::string& error) override;
  bool listSignatures(const std::string& name, const std::function<void(const SignatureRow&)>& row,
                      std::string& error) override;
  bool findMalware(const std::string& name, MalwareInfo& info, std::string& error) override;
  bool statistics(StoreStatistics& stats, std::string& error) override;

  // SQLite's query plan of the digest probe, one line per step, for the tests that
  // guard its index use.
  std::string lookupPlan();

  struct Connection;

 private:
  explicit SqliteStore(std::string path);
  std::unique_ptr<Connection> acquire(std::string& error);
  void release(std::unique_ptr<Connection> connection);

  std::string path_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace vorunda::server
