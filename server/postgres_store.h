// The signature store in a PostgreSQL database, for deployments where several stateless
// server processes share one database. The schema is created on first open under an
// advisory lock, so processes that start together do not race; additions are safe under
// concurrency (a name is one row, a signature one key, whoever adds it first), and every
// process writes its own lookup rows, so no count is lost.
//
// Each worker thread borrows a connection of its own; a connection on which anything
// failed is closed and a new one opened on the next call, so a restarted database is
// used again without a restart of the server. Lookups use the same memory filter as the
// SQLite store and ask the database once per lookup, for the digests the filter lets
// through.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/digest_filter.h"
#include "server/signature_store.h"
#include "server/statistics_writer.h"

namespace vorunda::server {

struct PostgresConnection;

// True for the texts `serve --db` takes as a PostgreSQL address.
bool isPostgresAddress(const std::string& db);

class PostgresStore : public SignatureStore {
 public:
  // Connects to `conninfo` (a postgresql:// address or key=value pairs), creating the
  // schema and seeding the demonstration set when the database has none. nullptr with
  // `error` on failure.
  static std::unique_ptr<PostgresStore> open(const std::string& conninfo, std::string& error,
                                             StatisticsWriter::Timing timing = {});
  ~PostgresStore() override;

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
  size_t pendingStatistics() const override;

  class Borrowed;

 private:
  explicit PostgresStore(std::string conninfo);
  std::unique_ptr<PostgresConnection> acquire(std::string& error);
  void release(std::unique_ptr<PostgresConnection> connection);
  std::shared_ptr<const DigestFilter> currentFilter(PostgresConnection& c, std::string& error);
  void forgetFilter();
  bool writeBatch(const std::vector<PendingLookup>& batch, std::string& error);

  std::string conninfo_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<PostgresConnection>> idle_;
  std::mutex filterMutex_;
  std::shared_ptr<const DigestFilter> filter_;
  std::unique_ptr<StatisticsWriter> writer_;
};

}  // namespace vorunda::server
