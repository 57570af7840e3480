// SQLite implementation of the signature store: the pool, the filter and the operations.
#include "server/sqlite_store.h"

#include <sqlite3.h>

#include <initializer_list>

#include "server/demonstration_set.h"

namespace vorunda::server {
namespace {

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may go away before the step; the
// explicit length keeps embedded NULs.
void bindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// A NULL column gives an empty string; the byte count keeps the length exact.
std::string columnText(sqlite3_stmt* stmt, int column) {
  const auto* text = sqlite3_column_text(stmt, column);
  return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, column)) : std::string();
}

// Steps `stmt` to its one row and reads its columns, in order, as counts into `counts`;
// false with `error` ("cannot count the `what`") when it gives no row.
bool readCounts(SqliteConnection& c, sqlite3_stmt* stmt, const char* what, std::initializer_list<uint64_t*> counts,
                std::string& error) {
  // Columns fill `counts` by position: for totals, column 0 goes to malwareCount and column 1 to
  // signatureCount. Any result but a row goes through fail, so it may mark the connection broken.
  StatementReset reset{stmt};
  if (sqlite3_step(stmt) != SQLITE_ROW) {
    error = c.fail(std::string("cannot count the ") + what);
    return false;
  }
  int column = 0;
  for (uint64_t* count : counts) *count = static_cast<uint64_t>(sqlite3_column_int64(stmt, column++));
  return true;
}

}  // namespace

// file_ takes the first connection's identity before release, which pools only connections on
// file_. A failing isSeeded step counts as not seeded. The mark is written only after the
// demonstration set went in, so a failed seeding leaves the store unmarked and the next open seeds
// again. Statistics start last.
std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string& error,
                                               StatisticsWriter::Timing timing) {
  std::unique_ptr<SqliteStore> store(new SqliteStore(path));
  auto first = SqliteConnection::open(path, true, error);
  if (!first) return nullptr;
  store->file_ = first->file;
  bool seeded;
  {
    StatementReset reset{first->isSeeded};
    seeded = sqlite3_step(first->isSeeded) == SQLITE_ROW;
  }
  store->release(std::move(first));
  // Seed once: the meta row marks a store that has its demonstration set.
  if (!seeded) {
    if (!seedDemonstrationSet(*store, error)) return nullptr;
    Borrowed c(*store, error);
    if (!c || !c->step(c->markSeeded, error)) {
      error = path + ": cannot mark the store as seeded: " + error;
      return nullptr;
    }
  }
  store->startStatistics(timing);
  return store;
}

SqliteStore::~SqliteStore() { stopStatistics(); }

// Within 250 ms of the last check, the cached identity is used without a stat: checked at 1000 ms,
// a call at 1200 ms uses file_, and one at 1250 ms looks again. A changed identity clears the idle
// pool, dropping its connections, and drops the filter. False only when nothing is at the path.
bool SqliteStore::currentFile(FileIdentity& identity) {
  // A quarter of a second between looks keeps the stat call off most lookups.
  const int64_t now = steadyMilliseconds();
  if (now - fileCheckedAtMs_.load(std::memory_order_relaxed) < 250) {
    std::lock_guard<std::mutex> lock(mutex_);
    identity = file_;
    return true;
  }
  fileCheckedAtMs_.store(now, std::memory_order_relaxed);
  if (!fileIdentity(path_, identity)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (identity != file_) {
    // Another file at the path: what the pool holds belongs to the old one.
    file_ = identity;
    idle_.clear();
    forgetFilter();
  }
  return true;
}

// Reuses an idle connection only when it is on the current file; otherwise opens one without
// create, so a missing file is never made anew here.
std::unique_ptr<SqliteConnection> SqliteStore::acquire(std::string& error) {
  FileIdentity file;
  if (!currentFile(file)) {
    error = "cannot open " + path_ + ": no such file";
    return nullptr;
  }
  if (auto c = takeIdle([&](const SqliteConnection& idle) { return idle.file == file; })) return c;
  return SqliteConnection::open(path_, false, error);
}

// The deadline is cleared so the next borrower does not inherit it; a rollback that fails marks
// the connection broken. Broken connections, and healthy ones on a file no longer current, close
// as `connection` goes out of scope.
void SqliteStore::release(std::unique_ptr<SqliteConnection> connection) {
  // A call that ran out of time may have left its transaction open.
  std::string ignored;
  connection->deadlineMs = 0;
  if (!connection->broken && !sqlite3_get_autocommit(connection->db)) connection->step(connection->rollback, ignored);
  if (connection->broken) {
    // Whatever broke it (a truncated file, a full disk) may have changed what the
    // filter was built from.
    forgetFilter();
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (connection->file == file_) idle_.push_back(std::move(connection));
}

// One read transaction gives the generation and the keys from the same snapshot, so the keys match
// the generation returned with them. When the generation equals `known`, the keys stay untouched
// and the caller keeps its filter; an empty `known` never matches. A NULL digest makes its key
// from empty text.
bool SqliteStore::readDigestKeys(SqliteConnection& c, std::optional<int64_t> known, int64_t& generation,
                                 std::vector<uint64_t>& keys, std::string& error) {
  if (!c.step(c.begin, error)) return false;
  {
    StatementReset reset{c.generation};
    if (sqlite3_step(c.generation) != SQLITE_ROW) {
      error = c.fail("cannot read the store's generation");
      return finish(c, false, error);
    }
    generation = sqlite3_column_int64(c.generation, 0);
  }
  if (generation == known) {
    finish(c, true, error);
    return true;
  }
  int rc;
  {
    StatementReset reset{c.allDigests};
    while ((rc = sqlite3_step(c.allDigests)) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(c.allDigests, 1));
      keys.push_back(digestFilterKey(sqlite3_column_int(c.allDigests, 0),
                                     std::string_view(text ? text : "", sqlite3_column_bytes(c.allDigests, 1))));
    }
  }
  if (rc != SQLITE_DONE) {
    error = c.fail("cannot read the signatures");
    return finish(c, false, error);
  }
  // Every key is read: a commit that fails after that leaves them valid.
  finish(c, true, error);
  return true;
}

bool SqliteStore::beginWrite(SqliteConnection& c, std::string& error) { return c.step(c.beginWrite, error); }

// Commits when `ok`; otherwise, or when the commit fails, rolls back, ignoring the rollback's own
// error so `error` keeps the first cause.
bool SqliteStore::finish(SqliteConnection& c, bool ok, std::string& error) {
  std::string ignored;
  if (ok && c.step(c.commit, error)) return true;
  c.step(c.rollback, ignored);
  return false;
}

// SQLITE_STATIC binds the digest without a copy; the reset at the lambda's end clears the binding,
// so the bytes need live only for this probe. Each row adds one name.
bool SqliteStore::matchFiltered(SqliteConnection& c, const std::vector<SignatureSection>& sections,
                                const DigestFilter& filter, std::vector<SectionMatch>& matches, std::string& error) {
  // One index probe for each digest that the filter lets through.
  return matchSections(
      sections, filter,
      [&](DigestKind kind, std::string_view digest, std::vector<std::string>& names) {
        StatementReset reset{c.probe};
        sqlite3_bind_int(c.probe, 1, static_cast<int>(kind));
        sqlite3_bind_text(c.probe, 2, digest.data(), static_cast<int>(digest.size()), SQLITE_STATIC);
        int rc;
        while ((rc = sqlite3_step(c.probe)) == SQLITE_ROW) names.push_back(columnText(c.probe, 0));
        if (rc == SQLITE_DONE) return true;
        error = c.fail("lookup failed");
        return false;
      },
      matches);
}

// The batch is one write transaction: every row goes in, or on any failed step none does. The
// received time is set by the SQL when the row is written, so a retried batch carries the time of
// the retry.
bool SqliteStore::writeBatch(const std::vector<PendingLookup>& batch, std::string& error) {
  Borrowed c(*this, error);
  if (!c) return false;
  if (!c->step(c->beginWrite, error)) return false;
  for (const PendingLookup& p : batch) {
    sqlite3_stmt* st = c->record;
    sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(p.summary.scanSeconds));
    bindText(st, 2, p.summary.os);
    bindText(st, 3, p.summary.langid);
    bindText(st, 4, p.summary.refer);
    sqlite3_bind_int64(st, 5, p.summary.num);
    sqlite3_bind_int64(st, 6, p.summary.traces);
    sqlite3_bind_int64(st, 7, p.matches);
    if (!c->step(st, error)) return finish(*c, false, error);
  }
  return finish(*c, true, error);
}

// An id of 0 means no entry yet; a new one gets its risk from riskOfName and its id from the last
// insert. INSERT OR IGNORE keeps a digest already under this name only once.
bool SqliteStore::insertSignatures(SqliteConnection& c, const std::string& name, const std::string& description,
                                   const std::vector<SignatureRow>& signatures, std::string& error) {
  int64_t id = 0;
  if (!findMalwareId(c, name, id, error)) return false;
  if (id == 0) {
    bindText(c.insertMalware, 1, name);
    sqlite3_bind_int(c.insertMalware, 2, riskOfName(name));
    bindText(c.insertMalware, 3, description);
    if (!c.step(c.insertMalware, error)) return false;
    id = sqlite3_last_insert_rowid(c.db);
  }
  for (const SignatureRow& row : signatures) {
    sqlite3_bind_int(c.insertSignature, 1, static_cast<int>(row.kind));
    bindText(c.insertSignature, 2, row.digest);
    sqlite3_bind_int64(c.insertSignature, 3, id);
    if (!c.step(c.insertSignature, error)) return false;
  }
  return true;
}

bool SqliteStore::findMalwareId(SqliteConnection& c, const std::string& name, int64_t& id, std::string&) {
  // The write transaction (BEGIN IMMEDIATE) holds the file's write lock: the row needs none.
  StatementReset reset{c.findId};
  bindText(c.findId, 1, name);
  id = sqlite3_step(c.findId) == SQLITE_ROW ? sqlite3_column_int64(c.findId, 0) : 0;
  return true;
}

// Counts first, because the cascade deletes the signature rows unseen and sqlite3_changes would
// count only the malware row: an entry with 3 signatures gives removed = 3. With no count row,
// `removed` keeps its value.
bool SqliteStore::deleteMalware(SqliteConnection& c, int64_t id, uint64_t& removed, std::string& error) {
  {
    StatementReset reset{c.countOfMalware};
    sqlite3_bind_int64(c.countOfMalware, 1, id);
    if (sqlite3_step(c.countOfMalware) == SQLITE_ROW)
      removed = static_cast<uint64_t>(sqlite3_column_int64(c.countOfMalware, 0));
  }
  sqlite3_bind_int64(c.deleteMalware, 1, id);
  return c.step(c.deleteMalware, error);
}

// The key is unique, so sqlite3_changes gives 1 when that signature existed, else 0.
bool SqliteStore::deleteSignature(SqliteConnection& c, int64_t id, DigestKind kind, const std::string& digest,
                                  uint64_t& removed, std::string& error) {
  sqlite3_bind_int(c.deleteSignature, 1, static_cast<int>(kind));
  bindText(c.deleteSignature, 2, digest);
  sqlite3_bind_int64(c.deleteSignature, 3, id);
  if (!c.step(c.deleteSignature, error)) return false;
  removed = static_cast<uint64_t>(sqlite3_changes(c.db));
  return true;
}

// An empty name lists every signature by name, kind and digest; a given name lists its own by kind
// and digest. `row` runs while the statement is still stepping.
bool SqliteStore::readSignatures(SqliteConnection& c, const std::string& name,
                                 const std::function<void(const SignatureRow&)>& row, std::string& error) {
  sqlite3_stmt* st = name.empty() ? c.listAll : c.listOne;
  StatementReset reset{st};
  if (!name.empty()) bindText(st, 1, name);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    SignatureRow r;
    r.name = columnText(st, 0);
    r.kind = static_cast<DigestKind>(sqlite3_column_int(st, 1));
    r.digest = columnText(st, 2);
    row(r);
  }
  if (rc != SQLITE_DONE) {
    error = c.fail("cannot list the signatures");
    return false;
  }
  return true;
}

// No row is not an error: the result is true, with `found` false and `info` untouched.
bool SqliteStore::readMalware(SqliteConnection& c, const std::string& name, MalwareInfo& info, bool& found,
                              std::string& error) {
  StatementReset reset{c.malwareRow};
  bindText(c.malwareRow, 1, name);
  const int rc = sqlite3_step(c.malwareRow);
  found = rc == SQLITE_ROW;
  if (rc == SQLITE_DONE) return true;
  if (rc != SQLITE_ROW) {
    error = c.fail("cannot read the malware entry");
    return false;
  }
  info.risk = sqlite3_column_int(c.malwareRow, 0);
  info.description = columnText(c.malwareRow, 1);
  return true;
}

// `stats` is reset first so the lists do not grow onto earlier values; each list comes ordered by
// count, highest first.
bool SqliteStore::readStatistics(StoreStatistics& stats, std::string& error) {
  Borrowed c(*this, error);
  if (!c) return false;
  stats = StoreStatistics{};
  if (!readCounts(*c, c->totals, "signatures", {&stats.malwareCount, &stats.signatureCount}, error) ||
      !readCounts(*c, c->lookupTotals, "lookups", {&stats.lookups, &stats.sectionsLookedUp, &stats.matches}, error))
    return false;
  for (auto [st, out] : {std::pair{c->byOs, &stats.byOs}, std::pair{c->byLangid, &stats.byLangid},
                         std::pair{c->byRefer, &stats.byRefer}}) {
    StatementReset reset{st};
    while (sqlite3_step(st) == SQLITE_ROW)
      out->emplace_back(columnText(st, 0), static_cast<uint64_t>(sqlite3_column_int64(st, 1)));
  }
  return true;
}

// Prepared anew on each call; column 3 of a plan row is its detail text. A failed borrow returns
// the error as the text, and a failed prepare an empty plan.
std::string SqliteStore::lookupPlan() {
  std::string error;
  Borrowed c(*this, error);
  if (!c) return error;
  std::string plan;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(c->db, (std::string("EXPLAIN QUERY PLAN ") + kSqliteProbe).c_str(), -1, &st, nullptr) ==
      SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) plan += columnText(st, 3) + "\n";
  }
  sqlite3_finalize(st);
  return plan;
}

}  // namespace vorunda::server
