// SQLite implementation of the signature store.
#include "server/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

namespace vorunda::server {
namespace {

constexpr const char* kSchema = R"sql(
PRAGMA journal_mode = WAL;
CREATE TABLE IF NOT EXISTS malware (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  risk INTEGER NOT NULL,
  description TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS signatures (
  kind INTEGER NOT NULL,
  digest TEXT NOT NULL,
  malware_id INTEGER NOT NULL REFERENCES malware(id) ON DELETE CASCADE,
  PRIMARY KEY (kind, digest, malware_id)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS signatures_by_malware ON signatures (malware_id);
CREATE TABLE IF NOT EXISTS lookups (
  id INTEGER PRIMARY KEY,
  received TEXT NOT NULL,
  scan_seconds INTEGER NOT NULL,
  os TEXT NOT NULL,
  langid TEXT NOT NULL,
  refer TEXT NOT NULL,
  num INTEGER NOT NULL,
  traces INTEGER NOT NULL,
  matches INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
INSERT OR IGNORE INTO meta (key, value) VALUES ('generation', 0);
CREATE TRIGGER IF NOT EXISTS signatures_generation AFTER INSERT ON signatures
BEGIN
  UPDATE meta SET value = value + 1 WHERE key = 'generation';
END;
)sql";

// The filter key of a digest: its kind in the top four bits (so a key is never 0) and a
// mix of its first 16 hexadecimal digits. Equal digests give equal keys; the index probe
// settles the rare different digests that share one.
uint64_t filterKey(int kind, std::string_view hex) {
  uint64_t a = 0, b = 0;
  if (hex.size() >= 16) {
    std::memcpy(&a, hex.data(), 8);
    std::memcpy(&b, hex.data() + 8, 8);
  }
  const uint64_t mix = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full);
  return (static_cast<uint64_t>(kind) << 60) | (mix >> 4);
}

constexpr const char* kProbe =
    "SELECT m.name FROM signatures AS s JOIN malware AS m ON m.id = s.malware_id "
    "WHERE s.kind = ?1 AND s.digest = ?2";

// The demonstration set of a new store. The digests identify no real file; the
// end-to-end tests add the signatures of their harmless test program with `import`.
struct SeedEntry {
  const char* name;
  const char* description;
  const char* kind;
  const char* digest;
};
constexpr SeedEntry kSeed[] = {
    {"Trojan.Win32.Demoloader", "Demonstration entry: a downloader that fetches further programs.", "sig2",
     "5d41402abc4b2a76b9719d911017c592"},
    {"Trojan.Win32.Demoloader", "", "sig8", "aaf4c61ddcc5e8a2dabede0f3b482cd9aea9434d"},
    {"Backdoor.Win32.Démonstration", "Demonstration entry: opens a remote control channel.", "sig1",
     "7d793037a0760186574b0282f2f435e7"},
    {"Backdoor.Win32.Démonstration", "", "sig3", "c4ca4238a0b923820dcc509a6f75849b"},
    {"riskware.Win32.Demotool", "Demonstration entry: a tool that can be misused.", "sig2",
     "c81e728d9d4c2f636f067f89cc14862c"},
    {"heuristic.hiddenmodule", "A module that hides itself from the process's module list.", "sig8",
     "356a192b7913b04c54574d18c28d46e6395428ab"},
    {"Adware.Win32.Demobar", "Demonstration entry: a toolbar that shows advertising.", "sig2",
     "eccbc87e4b5ce2fe28308fd9f2a7baf3"},
};

std::string sqliteError(sqlite3* db, const std::string& what) {
  return what + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
}

// Resets a statement when the scope ends, so an early return never leaves it busy.
struct Reset {
  sqlite3_stmt* stmt;
  ~Reset() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
};

void bindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string columnText(sqlite3_stmt* stmt, int column) {
  const auto* text = sqlite3_column_text(stmt, column);
  return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, column)) : std::string();
}

}  // namespace

struct SqliteStore::Connection {
  sqlite3* db = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* probe = nullptr;
  sqlite3_stmt* record = nullptr;
  sqlite3_stmt* findId = nullptr;
  sqlite3_stmt* insertMalware = nullptr;
  sqlite3_stmt* insertSignature = nullptr;
  sqlite3_stmt* deleteSignature = nullptr;
  sqlite3_stmt* deleteMalware = nullptr;
  sqlite3_stmt* countOfMalware = nullptr;
  sqlite3_stmt* listAll = nullptr;
  sqlite3_stmt* listOne = nullptr;
  sqlite3_stmt* malwareRow = nullptr;
  sqlite3_stmt* totals = nullptr;
  sqlite3_stmt* lookupTotals = nullptr;
  sqlite3_stmt* byOs = nullptr;
  sqlite3_stmt* byLangid = nullptr;
  sqlite3_stmt* byRefer = nullptr;
  sqlite3_stmt* generation = nullptr;
  sqlite3_stmt* allDigests = nullptr;

  ~Connection() {
    for (sqlite3_stmt* s : {begin, commit, rollback, probe, record, findId, insertMalware, insertSignature,
                            deleteSignature, deleteMalware, countOfMalware, listAll, listOne, malwareRow, totals,
                            lookupTotals, byOs, byLangid, byRefer, generation, allDigests})
      sqlite3_finalize(s);
    sqlite3_close(db);
  }

  bool prepare(sqlite3_stmt*& stmt, const char* sql, std::string& error) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
      error = sqliteError(db, std::string("cannot prepare \"") + sql + "\"");
      return false;
    }
    return true;
  }

  bool prepareAll(std::string& error) {
    return prepare(begin, "BEGIN", error) && prepare(commit, "COMMIT", error) &&
           prepare(rollback, "ROLLBACK", error) && prepare(probe, kProbe, error) &&
           prepare(record,
                   "INSERT INTO lookups (received, scan_seconds, os, langid, refer, num, traces, matches) "
                   "VALUES (strftime('%Y-%m-%dT%H:%M:%SZ', 'now'), ?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                   error) &&
           prepare(findId, "SELECT id FROM malware WHERE name = ?1", error) &&
           prepare(insertMalware, "INSERT INTO malware (name, risk, description) VALUES (?1, ?2, ?3)", error) &&
           prepare(insertSignature, "INSERT OR IGNORE INTO signatures (kind, digest, malware_id) VALUES (?1, ?2, ?3)",
                   error) &&
           prepare(deleteSignature, "DELETE FROM signatures WHERE kind = ?1 AND digest = ?2 AND malware_id = ?3",
                   error) &&
           prepare(deleteMalware, "DELETE FROM malware WHERE id = ?1", error) &&
           prepare(countOfMalware, "SELECT count(*) FROM signatures WHERE malware_id = ?1", error) &&
           prepare(listAll,
                   "SELECT m.name, s.kind, s.digest FROM signatures AS s JOIN malware AS m ON m.id = s.malware_id "
                   "ORDER BY m.name, s.kind, s.digest",
                   error) &&
           prepare(listOne,
                   "SELECT m.name, s.kind, s.digest FROM signatures AS s JOIN malware AS m ON m.id = s.malware_id "
                   "WHERE m.name = ?1 ORDER BY s.kind, s.digest",
                   error) &&
           prepare(malwareRow, "SELECT risk, description FROM malware WHERE name = ?1", error) &&
           prepare(totals, "SELECT (SELECT count(*) FROM malware), (SELECT count(*) FROM signatures)", error) &&
           prepare(lookupTotals, "SELECT count(*), coalesce(sum(num), 0), coalesce(sum(matches), 0) FROM lookups",
                   error) &&
           prepare(byOs, "SELECT os, count(*) AS n FROM lookups GROUP BY os ORDER BY n DESC, os", error) &&
           prepare(byLangid, "SELECT langid, count(*) AS n FROM lookups GROUP BY langid ORDER BY n DESC, langid",
                   error) &&
           prepare(byRefer, "SELECT refer, count(*) AS n FROM lookups GROUP BY refer ORDER BY n DESC, refer", error) &&
           prepare(generation, "SELECT value FROM meta WHERE key = 'generation'", error) &&
           prepare(allDigests, "SELECT kind, digest FROM signatures", error);
  }

  bool step(sqlite3_stmt* stmt, std::string& error) {
    Reset reset{stmt};
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
      error = sqliteError(db, "database error");
      return false;
    }
    return true;
  }
};

namespace {

bool openConnection(const std::string& path, bool create, std::unique_ptr<SqliteStore::Connection>& out,
                    std::string& error) {
  auto c = std::make_unique<SqliteStore::Connection>();
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(path.c_str(), &c->db, flags, nullptr) != SQLITE_OK) {
    error = sqliteError(c->db, "cannot open " + path);
    return false;
  }
  sqlite3_busy_timeout(c->db, 5000);
  char* message = nullptr;
  if (sqlite3_exec(c->db, "PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL;", nullptr, nullptr, &message) !=
      SQLITE_OK) {
    error = path + ": " + (message ? message : "cannot configure");
    sqlite3_free(message);
    return false;
  }
  if (create && sqlite3_exec(c->db, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
    error = path + ": cannot create the schema: " + (message ? message : "");
    sqlite3_free(message);
    return false;
  }
  if (!c->prepareAll(error)) {
    error = path + ": " + error;
    return false;
  }
  out = std::move(c);
  return true;
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string& error) {
  std::unique_ptr<SqliteStore> store(new SqliteStore(path));
  std::unique_ptr<Connection> first;
  if (!openConnection(path, true, first, error)) return nullptr;

  // Seed once: the meta row marks a store that has its demonstration set.
  char* message = nullptr;
  bool seeded = false;
  sqlite3_exec(
      first->db, "SELECT 1 FROM meta WHERE key = 'seeded'",
      [](void* flag, int, char**, char**) {
        *static_cast<bool*>(flag) = true;
        return 0;
      },
      &seeded, &message);
  sqlite3_free(message);
  if (!seeded) {
    store->idle_.push_back(std::move(first));
    std::map<std::string, std::pair<std::string, std::vector<SignatureRow>>> entries;
    std::vector<std::string> order;
    for (const SeedEntry& e : kSeed) {
      auto& entry = entries[e.name];
      if (entry.second.empty()) order.push_back(e.name);
      if (*e.description) entry.first = e.description;
      SignatureRow row;
      row.name = e.name;
      digestKindFromText(e.kind, row.kind);
      row.digest = e.digest;
      entry.second.push_back(row);
    }
    for (const std::string& name : order)
      if (!store->addSignatures(name, entries[name].first, entries[name].second, error)) return nullptr;
    first = store->acquire(error);
    if (!first) return nullptr;
    if (sqlite3_exec(first->db, "INSERT OR IGNORE INTO meta (key, value) VALUES ('seeded', '1')", nullptr, nullptr,
                     &message) != SQLITE_OK) {
      error = path + ": " + (message ? message : "cannot mark the store as seeded");
      sqlite3_free(message);
      return nullptr;
    }
  }
  store->release(std::move(first));
  store->writer_ = std::thread([s = store.get()] { s->writeLoop(); });
  return store;
}

SqliteStore::SqliteStore(std::string path) : path_(std::move(path)) {}

SqliteStore::~SqliteStore() {
  {
    std::lock_guard<std::mutex> lock(pendingMutex_);
    stopping_ = true;
  }
  pendingChanged_.notify_one();
  if (writer_.joinable()) writer_.join();
  std::string error;
  if (!writePending(error)) std::fprintf(stderr, "vorunda-server: statistics: %s\n", error.c_str());
}

std::unique_ptr<SqliteStore::Connection> SqliteStore::acquire(std::string& error) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      return c;
    }
  }
  std::unique_ptr<Connection> c;
  if (!openConnection(path_, false, c, error)) return nullptr;
  return c;
}

void SqliteStore::release(std::unique_ptr<Connection> connection) {
  std::lock_guard<std::mutex> lock(mutex_);
  idle_.push_back(std::move(connection));
}

// Borrows a connection for one call and returns it to the pool at the end of the scope.
class Borrowed {
 public:
  Borrowed(SqliteStore& store, std::unique_ptr<SqliteStore::Connection> c,
           void (SqliteStore::*release)(std::unique_ptr<SqliteStore::Connection>))
      : store_(store), c_(std::move(c)), release_(release) {}
  ~Borrowed() {
    if (c_) (store_.*release_)(std::move(c_));
  }
  SqliteStore::Connection* operator->() { return c_.get(); }
  SqliteStore::Connection& operator*() { return *c_; }
  explicit operator bool() const { return c_ != nullptr; }

 private:
  SqliteStore& store_;
  std::unique_ptr<SqliteStore::Connection> c_;
  void (SqliteStore::*release_)(std::unique_ptr<SqliteStore::Connection>);
};

// The row id of the malware named `name`, 0 when there is none.
sqlite3_int64 findMalwareId(SqliteStore::Connection& c, const std::string& name) {
  Reset reset{c.findId};
  bindText(c.findId, 1, name);
  return sqlite3_step(c.findId) == SQLITE_ROW ? sqlite3_column_int64(c.findId, 0) : 0;
}

#define VORUNDA_BORROW(name)                      \
  Borrowed name(*this, acquire(error), &SqliteStore::release); \
  if (!name) return false

void SqliteStore::DigestFilter::build(const std::vector<uint64_t>& keys) {
  unsigned bits = 4;
  while ((size_t{1} << bits) < 2 * keys.size()) ++bits;
  shift = 64 - bits;
  slots.assign(size_t{1} << bits, 0);
  for (uint64_t key : keys) {
    size_t i = (key * 0x9E3779B97F4A7C15ull) >> shift;
    while (slots[i] != 0 && slots[i] != key) i = (i + 1) & (slots.size() - 1);
    slots[i] = key;
  }
}

bool SqliteStore::DigestFilter::contains(uint64_t key) const {
  size_t i = (key * 0x9E3779B97F4A7C15ull) >> shift;
  for (;;) {
    if (slots[i] == key) return true;
    if (slots[i] == 0) return false;
    i = (i + 1) & (slots.size() - 1);
  }
}

std::shared_ptr<const SqliteStore::DigestFilter> SqliteStore::currentFilter(Connection& c, std::string& error) {
  std::shared_ptr<const DigestFilter> filter;
  {
    std::lock_guard<std::mutex> lock(filterMutex_);
    filter = filter_;
  }
  const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
  if (filter && now - filter->checkedAtMs.load(std::memory_order_relaxed) < 1000) return filter;

  // Generation and digests are read in one transaction, so the filter matches its number.
  if (!c.step(c.begin, error)) return nullptr;
  int64_t generation = -1;
  {
    Reset reset{c.generation};
    if (sqlite3_step(c.generation) == SQLITE_ROW) generation = sqlite3_column_int64(c.generation, 0);
  }
  if (filter && filter->generation == generation) {
    filter->checkedAtMs.store(now, std::memory_order_relaxed);
  } else {
    auto fresh = std::make_shared<DigestFilter>();
    fresh->generation = generation;
    fresh->checkedAtMs.store(now, std::memory_order_relaxed);
    Reset reset{c.allDigests};
    std::vector<uint64_t> keys;
    int rc;
    while ((rc = sqlite3_step(c.allDigests)) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(c.allDigests, 1));
      keys.push_back(filterKey(sqlite3_column_int(c.allDigests, 0),
                               std::string_view(text ? text : "", sqlite3_column_bytes(c.allDigests, 1))));
    }
    fresh->build(keys);
    if (rc != SQLITE_DONE) {
      error = sqliteError(c.db, "cannot read the signatures");
      std::string ignored;
      c.step(c.rollback, ignored);
      return nullptr;
    }
    filter = fresh;
    std::lock_guard<std::mutex> lock(filterMutex_);
    filter_ = fresh;
  }
  std::string ignored;
  c.step(c.commit, ignored);
  return filter;
}

bool SqliteStore::lookup(const std::vector<SignatureSection>& sections, std::vector<SectionMatch>& matches,
                         std::string& error) {
  VORUNDA_BORROW(c);
  const std::shared_ptr<const DigestFilter> filter = currentFilter(*c.operator->(), error);
  if (!filter) return false;
  constexpr DigestKind kKinds[] = {DigestKind::Sig1, DigestKind::Sig2, DigestKind::Sig3, DigestKind::Sig8};
  for (const SignatureSection& section : sections) {
    SectionMatch match;
    for (DigestKind kind : kKinds) {
      const std::string_view digest = section.digest(kind);
      if (digest.empty() || !filter->contains(filterKey(static_cast<int>(kind), digest))) continue;
      // One index probe for a digest that the filter lets through.
      Reset reset{c->probe};
      sqlite3_bind_int(c->probe, 1, static_cast<int>(kind));
      sqlite3_bind_text(c->probe, 2, digest.data(), static_cast<int>(digest.size()), SQLITE_STATIC);
      int rc;
      while ((rc = sqlite3_step(c->probe)) == SQLITE_ROW) match.names.push_back(columnText(c->probe, 0));
      if (rc != SQLITE_DONE) {
        error = sqliteError(c->db, "lookup failed");
        return false;
      }
    }
    if (!match.names.empty()) {
      match.number = section.number;
      std::sort(match.names.begin(), match.names.end());
      match.names.erase(std::unique(match.names.begin(), match.names.end()), match.names.end());
      matches.push_back(std::move(match));
    }
  }
  return true;
}

bool SqliteStore::recordLookup(const LookupSummary& summary, uint32_t matchCount, std::string&) {
  bool first;
  {
    std::lock_guard<std::mutex> lock(pendingMutex_);
    first = pending_.empty();
    pending_.push_back({summary, matchCount});
  }
  // Only the first summary of a batch wakes the writer; it gathers the rest itself.
  if (first) pendingChanged_.notify_one();
  return true;
}

bool SqliteStore::writePending(std::string& error) {
  std::lock_guard<std::mutex> writing(writeMutex_);
  std::vector<PendingLookup> batch;
  {
    std::lock_guard<std::mutex> lock(pendingMutex_);
    batch.swap(pending_);
  }
  if (batch.empty()) return true;
  VORUNDA_BORROW(c);
  if (!c->step(c->begin, error)) return false;
  for (const PendingLookup& p : batch) {
    sqlite3_stmt* st = c->record;
    sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(p.summary.scanSeconds));
    bindText(st, 2, p.summary.os);
    bindText(st, 3, p.summary.langid);
    bindText(st, 4, p.summary.refer);
    sqlite3_bind_int64(st, 5, p.summary.num);
    sqlite3_bind_int64(st, 6, p.summary.traces);
    sqlite3_bind_int64(st, 7, p.matches);
    if (!c->step(st, error)) {
      std::string ignored;
      c->step(c->rollback, ignored);
      return false;
    }
  }
  return c->step(c->commit, error);
}

void SqliteStore::writeLoop() {
  std::unique_lock<std::mutex> lock(pendingMutex_);
  while (!stopping_) {
    pendingChanged_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
    // Gather for a moment so that a busy server writes one transaction per batch.
    pendingChanged_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping_; });
    lock.unlock();
    std::string error;
    if (!writePending(error)) std::fprintf(stderr, "vorunda-server: statistics: %s\n", error.c_str());
    lock.lock();
  }
}

bool SqliteStore::addSignatures(const std::string& name, const std::string& description,
                                const std::vector<SignatureRow>& signatures, std::string& error) {
  if (!isValidMalwareName(name, error)) return false;
  for (const SignatureRow& row : signatures) {
    if (!isValidDigest(row.kind, row.digest)) {
      error = std::string(digestKindText(row.kind)) + " \"" + row.digest + "\" is not " +
              (row.kind == DigestKind::Sig8 ? "40" : "32") + " lower-case hexadecimal digits";
      return false;
    }
  }
  VORUNDA_BORROW(c);
  if (!c->step(c->begin, error)) return false;
  auto abort = [&] {
    std::string ignored;
    c->step(c->rollback, ignored);
    return false;
  };
  sqlite3_int64 id = findMalwareId(*c, name);
  if (id == 0) {
    bindText(c->insertMalware, 1, name);
    sqlite3_bind_int(c->insertMalware, 2, riskOfName(name));
    bindText(c->insertMalware, 3, description);
    if (!c->step(c->insertMalware, error)) return abort();
    id = sqlite3_last_insert_rowid(c->db);
  }
  for (const SignatureRow& row : signatures) {
    sqlite3_bind_int(c->insertSignature, 1, static_cast<int>(row.kind));
    bindText(c->insertSignature, 2, row.digest);
    sqlite3_bind_int64(c->insertSignature, 3, id);
    if (!c->step(c->insertSignature, error)) return abort();
  }
  if (!c->step(c->commit, error)) return abort();
  std::lock_guard<std::mutex> lock(filterMutex_);
  filter_.reset();
  return true;
}

bool SqliteStore::removeSignatures(const std::string& name, DigestKind kind, const std::string& digest,
                                   uint64_t& removed, std::string& error) {
  removed = 0;
  VORUNDA_BORROW(c);
  if (!c->step(c->begin, error)) return false;
  auto finish = [&](bool ok) {
    std::string ignored;
    if (ok) return c->step(c->commit, error);
    c->step(c->rollback, ignored);
    return false;
  };
  sqlite3_int64 id = findMalwareId(*c, name);
  if (id == 0) {
    error = "no malware named \"" + name + "\"";
    return finish(false);
  }
  if (digest.empty()) {
    {
      Reset reset{c->countOfMalware};
      sqlite3_bind_int64(c->countOfMalware, 1, id);
      if (sqlite3_step(c->countOfMalware) == SQLITE_ROW)
        removed = static_cast<uint64_t>(sqlite3_column_int64(c->countOfMalware, 0));
    }
    sqlite3_bind_int64(c->deleteMalware, 1, id);
    return finish(c->step(c->deleteMalware, error));
  }
  sqlite3_bind_int(c->deleteSignature, 1, static_cast<int>(kind));
  bindText(c->deleteSignature, 2, digest);
  sqlite3_bind_int64(c->deleteSignature, 3, id);
  if (!c->step(c->deleteSignature, error)) return finish(false);
  removed = static_cast<uint64_t>(sqlite3_changes(c->db));
  return finish(true);
}

bool SqliteStore::listSignatures(const std::string& name, const std::function<void(const SignatureRow&)>& row,
                                 std::string& error) {
  VORUNDA_BORROW(c);
  sqlite3_stmt* st = name.empty() ? c->listAll : c->listOne;
  Reset reset{st};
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
    error = sqliteError(c->db, "cannot list the signatures");
    return false;
  }
  return true;
}

bool SqliteStore::findMalware(const std::string& name, MalwareInfo& info, std::string& error) {
  error.clear();
  {
    VORUNDA_BORROW(c);
    Reset reset{c->malwareRow};
    bindText(c->malwareRow, 1, name);
    const int rc = sqlite3_step(c->malwareRow);
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) {
      error = sqliteError(c->db, "cannot read the malware entry");
      return false;
    }
    info.name = name;
    info.risk = sqlite3_column_int(c->malwareRow, 0);
    info.description = columnText(c->malwareRow, 1);
  }
  info.signatures.clear();
  return listSignatures(name, [&](const SignatureRow& r) { info.signatures.push_back(r); }, error);
}

bool SqliteStore::statistics(StoreStatistics& stats, std::string& error) {
  if (!writePending(error)) return false;
  VORUNDA_BORROW(c);
  stats = StoreStatistics{};
  {
    Reset reset{c->totals};
    if (sqlite3_step(c->totals) != SQLITE_ROW) {
      error = sqliteError(c->db, "cannot count the signatures");
      return false;
    }
    stats.malwareCount = static_cast<uint64_t>(sqlite3_column_int64(c->totals, 0));
    stats.signatureCount = static_cast<uint64_t>(sqlite3_column_int64(c->totals, 1));
  }
  {
    Reset reset{c->lookupTotals};
    if (sqlite3_step(c->lookupTotals) != SQLITE_ROW) {
      error = sqliteError(c->db, "cannot count the lookups");
      return false;
    }
    stats.lookups = static_cast<uint64_t>(sqlite3_column_int64(c->lookupTotals, 0));
    stats.sectionsLookedUp = static_cast<uint64_t>(sqlite3_column_int64(c->lookupTotals, 1));
    stats.matches = static_cast<uint64_t>(sqlite3_column_int64(c->lookupTotals, 2));
  }
  for (auto [st, out] : {std::pair{c->byOs, &stats.byOs}, std::pair{c->byLangid, &stats.byLangid},
                         std::pair{c->byRefer, &stats.byRefer}}) {
    Reset reset{st};
    while (sqlite3_step(st) == SQLITE_ROW)
      out->emplace_back(columnText(st, 0), static_cast<uint64_t>(sqlite3_column_int64(st, 1)));
  }
  return true;
}

std::string SqliteStore::lookupPlan() {
  std::string error;
  auto c = acquire(error);
  if (!c) return error;
  std::string plan;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(c->db, (std::string("EXPLAIN QUERY PLAN ") + kProbe).c_str(), -1, &st, nullptr) ==
      SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) plan += columnText(st, 3) + "\n";
  }
  sqlite3_finalize(st);
  release(std::move(c));
  return plan;
}

}  // namespace vorunda::server
