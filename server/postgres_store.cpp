// PostgreSQL implementation of the signature store.
#include "server/postgres_store.h"

#include <libpq-fe.h>

#include <algorithm>
#include <map>

#include "server/demonstration_set.h"

namespace vorunda::server {
namespace {

// Parses a column as an unsigned 64-bit number; counts, ids, kinds and risks all come through
// here.
uint64_t number(pg_result* r, int row, int column) { return std::stoull(pgText(r, row, column)); }

// A PostgreSQL array literal of plain elements (numbers, hexadecimal digests).
template <class Range, class Text>
std::string plainArray(const Range& items, Text text) {
  // Elements are written unquoted, with a comma before all but the first: items 1 and 2 give
  // {1,2}, no items give {}.
  std::string out = "{";
  for (const auto& item : items) {
    if (out.size() > 1) out += ',';
    out += text(item);
  }
  return out + "}";
}

}  // namespace

bool isPostgresAddress(const std::string& db) {
  return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

PostgresStore::PostgresStore(std::string conninfo) : conninfo_(std::move(conninfo)) {}

std::unique_ptr<PostgresStore> PostgresStore::open(const std::string& conninfo, std::string& error,
                                                   StatisticsWriter::Timing timing) {
  // The store exists before seeding so seedDemonstrationSet can be given it while the first
  // connection is still held here, outside the idle pool.
  std::unique_ptr<PostgresStore> store(new PostgresStore(conninfo));
  auto first = PostgresConnection::open(conninfo, error);
  if (!first) return nullptr;
  if (!createPostgresSchema(*first, error) || !first->prepare(error)) return nullptr;
  // One process seeds: the others wait on the lock and then see the mark.
  if (!first->exec("SELECT pg_advisory_lock(727402)", error)) return nullptr;
  // Read only after taking the lock, so a process that waited sees the mark the seeding process
  // committed.
  PgResult seeded = first->run("isSeeded", {}, error);
  bool ok = seeded != nullptr;
  if (ok && pgRows(seeded.get()) == 0) {
    ok = seedDemonstrationSet(*store, error) && first->run("markSeeded", {}, error) != nullptr;
  }
  std::string ignored;
  // The unlock is tried whether or not seeding succeeded, and its result is ignored so error keeps
  // the seeding failure.
  first->exec("SELECT pg_advisory_unlock(727402)", ignored);
  if (!ok) return nullptr;
  // The first connection joins the idle pool before statistics start.
  store->release(std::move(first));
  store->startStatistics(timing);
  return store;
}

PostgresStore::~PostgresStore() { stopStatistics(); }

std::unique_ptr<PostgresConnection> PostgresStore::acquire(std::string& error) {
  const int timeout = callTimeoutMs();
  auto c = takeIdle([](const PostgresConnection&) { return true; });
  if (!c) {
    // libpq counts whole seconds, and takes 1 as 2.
    c = PostgresConnection::open(conninfo_, error, std::max(2, (timeout + 999) / 1000));
    if (!c) return nullptr;
    // Set before prepare so that preparing a new connection is bounded by the same time-out; it is
    // set again below for the call itself.
    c->deadlineMs = steadyMilliseconds() + timeout;
    if (!c->prepare(error)) return nullptr;
  }
  // The database ends a statement at the time-out too, so a query the store gave up on
  // does not go on holding its locks.
  c->deadlineMs = steadyMilliseconds() + timeout;
  if (!c->limitStatements(timeout, error)) {
    // A refused SET is rolled back by release and the connection kept; a broken one is dropped
    // here.
    if (!c->broken) release(std::move(c));
    return nullptr;
  }
  return c;
}

void PostgresStore::release(std::unique_ptr<PostgresConnection> connection) {
  if (PQstatus(connection->conn) != CONNECTION_OK) {
    // A lost session usually means the database restarted or ended them all: the idle
    // ones are most likely lost too, and each would cost a caller a failure to find out.
    // What the filter was built from may be gone with it.
    forgetFilter();
    std::lock_guard<std::mutex> lock(mutex_);
    // The idle connections are closed along with this one, which is destroyed when the function
    // returns.
    idle_.clear();
    return;
  }
  // A connection left in an unknown state (a statement that did not answer in time) is
  // closed; one where a statement failed is rolled back and kept, as are its peers and
  // the filter: a refused statement says nothing about the others.
  if (connection->broken) return;
  // Any transaction left open is rolled back; if that does not bring the connection back to idle,
  // it is dropped rather than pooled.
  if (PQtransactionStatus(connection->conn) != PQTRANS_IDLE) {
    std::string ignored;
    if (!connection->exec("ROLLBACK", ignored) || PQtransactionStatus(connection->conn) != PQTRANS_IDLE) return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  idle_.push_back(std::move(connection));
}

bool PostgresStore::readDigestKeys(PostgresConnection& c, std::optional<int64_t> known, int64_t& generation,
                                   std::vector<uint64_t>& keys, std::string& error) {
  // One read-only snapshot, so the generation and the digests read below come from the same state
  // of the tables.
  if (!c.exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", error)) return false;
  PgResult current = c.run("generation", {}, error);
  if (!current || pgRows(current.get()) != 1) {
    if (current) error = "the store has no generation row";
    return finish(c, false, error);
  }
  generation = static_cast<int64_t>(number(current.get(), 0, 0));
  // An unchanged generation means the caller's keys are current: the transaction is committed and
  // keys left untouched. An empty known never compares equal, so the first read loads everything.
  if (generation == known) {
    finish(c, true, error);
    return true;
  }
  PgResult all = c.run("allDigests", {}, error);
  // When the query or the commit fails, the transaction is rolled back and false returned.
  if (!all || !finish(c, true, error)) return finish(c, false, error);
  keys.reserve(static_cast<size_t>(pgRows(all.get())));
  for (int i = 0; i < pgRows(all.get()); ++i)
    keys.push_back(digestFilterKey(static_cast<int>(number(all.get(), i, 0)), pgText(all.get(), i, 1)));
  return true;
}

bool PostgresStore::canHold(const std::string& name) const { return pgCanHold(name); }

bool PostgresStore::beginWrite(PostgresConnection& c, std::string& error) { return c.exec("BEGIN", error); }

// Commits when ok; otherwise, or when COMMIT fails, rolls back with its error ignored so error
// keeps the first failure, and returns false.
bool PostgresStore::finish(PostgresConnection& c, bool ok, std::string& error) {
  std::string ignored;
  if (ok && c.exec("COMMIT", error)) return true;
  c.exec("ROLLBACK", ignored);
  return false;
}

bool PostgresStore::matchFiltered(PostgresConnection& c, const std::vector<SignatureSection>& sections,
                                  const DigestFilter& filter, std::vector<SectionMatch>& matches, std::string& error) {
  std::vector<std::pair<int, std::string_view>> candidates;
  for (const SignatureSection& section : sections)
    forEachFilteredDigest(section, filter, [&](DigestKind kind, std::string_view digest) {
      candidates.emplace_back(static_cast<int>(kind), digest);
      return true;
    });
  // No digest passed the filter: no query is sent and matches is left unchanged.
  if (candidates.empty()) return true;
  // One question for every digest the filter let through.
  PgResult r = c.run("probe",
                     {plainArray(candidates, [](const auto& k) { return std::to_string(k.first); }),
                      plainArray(candidates, [](const auto& k) { return std::string(k.second); })},
                     error);
  if (!r) return false;
  // Rows grouped by kind and digest; a digest listed under several malware names keeps them all,
  // so matchSections answers from memory without further queries.
  std::map<std::pair<int, std::string>, std::vector<std::string>> known;
  for (int i = 0; i < pgRows(r.get()); ++i)
    known[{static_cast<int>(number(r.get(), i, 0)), pgText(r.get(), i, 1)}].push_back(pgText(r.get(), i, 2));
  return matchSections(
      sections, filter,
      [&](DigestKind kind, std::string_view digest, std::vector<std::string>& names) {
        const auto it = known.find({static_cast<int>(kind), std::string(digest)});
        if (it != known.end()) names.insert(names.end(), it->second.begin(), it->second.end());
        return true;
      },
      matches);
}

bool PostgresStore::writeBatch(const std::vector<PendingLookup>& batch, std::string& error) {
  Borrowed c(*this, error);
  if (!c) return false;
  std::vector<std::string> os, langid, refer;
  // The text columns go through pgSafeText so one client's bytes cannot make PostgreSQL refuse the
  // whole batch; all seven arrays are parallel, element i of each belonging to batch[i].
  for (const PendingLookup& p : batch) {
    os.push_back(pgSafeText(p.summary.os));
    langid.push_back(pgSafeText(p.summary.langid));
    refer.push_back(pgSafeText(p.summary.refer));
  }
  // One statement: the whole batch is stored or none of it.
  return c->run("record",
                {plainArray(batch, [](const PendingLookup& p) { return std::to_string(p.summary.scanSeconds); }),
                 pgTextArray(os), pgTextArray(langid), pgTextArray(refer),
                 plainArray(batch, [](const PendingLookup& p) { return std::to_string(p.summary.num); }),
                 plainArray(batch, [](const PendingLookup& p) { return std::to_string(p.summary.traces); }),
                 plainArray(batch, [](const PendingLookup& p) { return std::to_string(p.matches); })},
                error) != nullptr;
}

bool PostgresStore::insertSignatures(PostgresConnection& c, const std::string& name, const std::string& description,
                                     const std::vector<SignatureRow>& signatures, std::string& error) {
  // A name added by another process at the same moment is waited for, then found.
  if (!c.run("insertMalware", {name, std::to_string(riskOfName(name)), pgSafeText(description)}, error)) return false;
  // The id is read back by name because the insert adds no row when the name exists already.
  PgResult id = c.run("findId", {name}, error);
  if (!id || pgRows(id.get()) != 1) return false;
  // With no signatures only the malware row is ensured; otherwise every row gets the id as $3 and
  // duplicates are skipped by ON CONFLICT.
  return signatures.empty() ||
         c.run("insertSignatures",
               {plainArray(signatures, [](const SignatureRow& r) { return std::to_string(static_cast<int>(r.kind)); }),
                plainArray(signatures, [](const SignatureRow& r) { return r.digest; }), pgText(id.get(), 0, 0)},
               error);
}

bool PostgresStore::findMalwareId(PostgresConnection& c, const std::string& name, int64_t& id, std::string& error) {
  // FOR UPDATE locks the row until the write transaction ends, so no other process changes it
  // between finding and deleting.
  PgResult r = c.run("findIdForUpdate", {name}, error);
  if (!r) return false;
  // 0 stands for not found; BIGSERIAL ids start at 1.
  id = pgRows(r.get()) == 0 ? 0 : static_cast<int64_t>(number(r.get(), 0, 0));
  return true;
}

bool PostgresStore::deleteMalware(PostgresConnection& c, int64_t id, uint64_t& removed, std::string& error) {
  // Counted before the delete, since ON DELETE CASCADE removes the signatures with the malware
  // row; removed is the number of those signatures.
  PgResult count = c.run("countOfMalware", {std::to_string(id)}, error);
  if (!count) return false;
  removed = number(count.get(), 0, 0);
  return c.run("deleteMalware", {std::to_string(id)}, error) != nullptr;
}

bool PostgresStore::deleteSignature(PostgresConnection& c, int64_t id, DigestKind kind, const std::string& digest,
                                    uint64_t& removed, std::string& error) {
  PgResult deleted =
      c.run("deleteSignature", {std::to_string(static_cast<int>(kind)), digest, std::to_string(id)}, error);
  if (!deleted) return false;
  // PQcmdTuples gives the number of rows the DELETE removed as text: 0 or 1, since the three
  // columns form the primary key.
  removed = std::stoull(PQcmdTuples(deleted.get()));
  return true;
}

bool PostgresStore::readSignatures(PostgresConnection& c, const std::string& name,
                                   const std::function<void(const SignatureRow&)>& row, std::string& error) {
  // An empty name lists every malware; columns come back as name, kind, digest, sorted in byte
  // order.
  PgResult r = name.empty() ? c.run("listAll", {}, error) : c.run("listOne", {name}, error);
  if (!r) return false;
  for (int i = 0; i < pgRows(r.get()); ++i)
    row({pgText(r.get(), i, 0), static_cast<DigestKind>(number(r.get(), i, 1)), pgText(r.get(), i, 2)});
  return true;
}

bool PostgresStore::readMalware(PostgresConnection& c, const std::string& name, MalwareInfo& info, bool& found,
                                std::string& error) {
  PgResult r = c.run("malwareRow", {name}, error);
  if (!r) return false;
  // A missing name is not an error: true with found false and info untouched.
  found = pgRows(r.get()) != 0;
  if (!found) return true;
  info.risk = static_cast<int>(number(r.get(), 0, 0));
  info.description = pgText(r.get(), 0, 1);
  return true;
}

bool PostgresStore::readStatistics(StoreStatistics& stats, std::string& error) {
  Borrowed c(*this, error);
  if (!c) return false;
  // Reset first because the breakdowns below are appended to; lookupTotals runs only when totals
  // succeeded.
  stats = StoreStatistics{};
  PgResult totals = c->run("totals", {}, error);
  PgResult lookups = totals ? c->run("lookupTotals", {}, error) : nullptr;
  if (!totals || !lookups) return false;
  stats.malwareCount = number(totals.get(), 0, 0);
  stats.signatureCount = number(totals.get(), 0, 1);
  stats.lookups = number(lookups.get(), 0, 0);
  stats.sectionsLookedUp = number(lookups.get(), 0, 1);
  stats.matches = number(lookups.get(), 0, 2);
  // Each breakdown is appended in its statement's order, most frequent first, ties in byte order.
  for (auto [statement, out] : {std::pair{"byOs", &stats.byOs}, std::pair{"byLangid", &stats.byLangid},
                                std::pair{"byRefer", &stats.byRefer}}) {
    PgResult r = c->run(statement, {}, error);
    if (!r) return false;
    for (int i = 0; i < pgRows(r.get()); ++i) out->emplace_back(pgText(r.get(), i, 0), number(r.get(), i, 1));
  }
  return true;
}

}  // namespace vorunda::server
