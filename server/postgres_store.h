// The signature store in a PostgreSQL database, for deployments where several stateless
// server processes share one database. The schema is created on first open under an
// advisory lock, so processes that start together do not race; additions are safe under
// concurrency (a name is one row, a signature one key, whoever adds it first), and every
// process writes its own lookup rows, so no count is lost.
//
// Each worker thread borrows a connection of its own; a connection whose session was lost
// is closed and a new one opened on the next call, so a restarted database is used again
// without a restart of the server, while a statement the database refuses costs neither
// the connection nor the digest filter. A name PostgreSQL text cannot hold (invalid UTF-8,
// a NUL character) is not found, as in the SQLite store. Lookups use the same memory filter as the
// SQLite store and ask the database once per lookup, for the digests the filter lets
// through.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "server/database_store.h"
#include "server/postgres_connection.h"

namespace vorunda::server {

// True for the texts `serve --db` takes as a PostgreSQL address.
bool isPostgresAddress(const std::string& db);

class PostgresStore final : public DatabaseStore<PostgresConnection> {
 public:
  // Connects to `conninfo` (a postgresql:// address or key=value pairs), creating the
  // schema and seeding the demonstration set when the database has none. nullptr with
  // `error` on failure.
  static std::unique_ptr<PostgresStore> open(const std::string& conninfo, std::string& error,
                                             StatisticsWriter::Timing timing = {});
  ~PostgresStore() override;

 private:
  explicit PostgresStore(std::string conninfo);
  std::unique_ptr<PostgresConnection> acquire(std::string& error) override;
  // A connection that lost its session or did not answer is closed; one left inside a
  // failed transaction is rolled back and kept.
  void release(std::unique_ptr<PostgresConnection> connection) override;
  bool readDigestKeys(PostgresConnection& c, std::optional<int64_t> known, int64_t& generation,
                      std::vector<uint64_t>& keys, std::string& error) override;
  bool writeBatch(const std::vector<PendingLookup>& batch, std::string& error) override;
  bool readStatistics(StoreStatistics& stats, std::string& error) override;
  bool canHold(const std::string& name) const override;
  bool beginWrite(PostgresConnection& c, std::string& error) override;
  bool finish(PostgresConnection& c, bool ok, std::string& error) override;
  bool matchFiltered(PostgresConnection& c, const std::vector<SignatureSection>& sections, const DigestFilter& filter,
                     std::vector<SectionMatch>& matches, std::string& error) override;
  bool insertSignatures(PostgresConnection& c, const std::string& name, const std::string& description,
                        const std::vector<SignatureRow>& signatures, std::string& error) override;
  bool findMalwareId(PostgresConnection& c, const std::string& name, int64_t& id, std::string& error) override;
  bool deleteMalware(PostgresConnection& c, int64_t id, uint64_t& removed, std::string& error) override;
  bool deleteSignature(PostgresConnection& c, int64_t id, DigestKind kind, const std::string& digest, uint64_t& removed,
                       std::string& error) override;
  bool readSignatures(PostgresConnection& c, const std::string& name,
                      const std::function<void(const SignatureRow&)>& row, std::string& error) override;
  bool readMalware(PostgresConnection& c, const std::string& name, MalwareInfo& info, bool& found,
                   std::string& error) override;

  std::string conninfo_;
};

}  // namespace vorunda::server
