// The SQLite connection of the signature store: schema and prepared statements.
#include "server/sqlite_connection.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>
#include <vector>

namespace vorunda::server {
namespace {

// Run only when open creates. WAL lets readers go on while one writer holds the lock. The
// signatures key begins with kind and digest, so the probe is a key search, and one digest may sit
// under several names. The cascade removes an entry's signatures only on connections with
// foreign_keys on. The generation counts up on signature inserts only, never on deletes, and
// INSERT OR IGNORE keeps its value on reopen.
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

// Every statement with the member it goes to.
struct Statement {
  // A pointer to member, so one list drives both preparing in open and finalizing in the
  // destructor.
  sqlite3_stmt* SqliteConnection::*member;
  const char* sql;
};

const std::vector<Statement>& statements() {
  static const std::vector<Statement> list = {
      {&SqliteConnection::begin, "BEGIN"},
      {&SqliteConnection::beginWrite, "BEGIN IMMEDIATE"},
      {&SqliteConnection::commit, "COMMIT"},
      {&SqliteConnection::rollback, "ROLLBACK"},
      {&SqliteConnection::probe, kSqliteProbe},
      {&SqliteConnection::record,
       "INSERT INTO lookups (received, scan_seconds, os, langid, refer, num, traces, matches) "
       "VALUES (strftime('%Y-%m-%dT%H:%M:%SZ', 'now'), ?1, ?2, ?3, ?4, ?5, ?6, ?7)"},
      {&SqliteConnection::findId, "SELECT id FROM malware WHERE name = ?1"},
      {&SqliteConnection::insertMalware, "INSERT INTO malware (name, risk, description) VALUES (?1, ?2, ?3)"},
      {&SqliteConnection::insertSignature,
       "INSERT OR IGNORE INTO signatures (kind, digest, malware_id) VALUES (?1, ?2, ?3)"},
      {&SqliteConnection::deleteSignature, "DELETE FROM signatures WHERE kind = ?1 AND digest = ?2 AND malware_id = ?3"},
      {&SqliteConnection::deleteMalware, "DELETE FROM malware WHERE id = ?1"},
      {&SqliteConnection::countOfMalware, "SELECT count(*) FROM signatures WHERE malware_id = ?1"},
      {&SqliteConnection::listAll,
       "SELECT m.name, s.kind, s.digest FROM signatures AS s JOIN malware AS m ON m.id = s.malware_id "
       "ORDER BY m.name, s.kind, s.digest"},
      {&SqliteConnection::listOne,
       "SELECT m.name, s.kind, s.digest FROM signatures AS s JOIN malware AS m ON m.id = s.malware_id "
       "WHERE m.name = ?1 ORDER BY s.kind, s.digest"},
      {&SqliteConnection::malwareRow, "SELECT risk, description FROM malware WHERE name = ?1"},
      {&SqliteConnection::totals, "SELECT (SELECT count(*) FROM malware), (SELECT count(*) FROM signatures)"},
      {&SqliteConnection::lookupTotals,
       "SELECT count(*), coalesce(sum(num), 0), coalesce(sum(matches), 0) FROM lookups"},
      {&SqliteConnection::byOs, "SELECT os, count(*) AS n FROM lookups GROUP BY os ORDER BY n DESC, os"},
      {&SqliteConnection::byLangid,
       "SELECT langid, count(*) AS n FROM lookups GROUP BY langid ORDER BY n DESC, langid"},
      {&SqliteConnection::byRefer, "SELECT refer, count(*) AS n FROM lookups GROUP BY refer ORDER BY n DESC, refer"},
      {&SqliteConnection::generation, "SELECT value FROM meta WHERE key = 'generation'"},
      {&SqliteConnection::allDigests, "SELECT kind, digest FROM signatures"},
      {&SqliteConnection::isSeeded, "SELECT 1 FROM meta WHERE key = 'seeded'"},
      {&SqliteConnection::markSeeded, "INSERT OR IGNORE INTO meta (key, value) VALUES ('seeded', '1')"},
  };
  return list;
}

// A message from sqlite3_exec must be released with sqlite3_free; when there is none, the
// connection's last message is used.
bool execute(sqlite3* db, const char* sql, const std::string& what, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = what + ": " + (message ? message : sqlite3_errmsg(db));
  sqlite3_free(message);
  return false;
}

// The steady clock, so a change of wall-clock time moves no deadline.
int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Busy handler: waits for another connection's lock in short sleeps until the call's
// deadline, or for 5 seconds when the call has none.
int waitForLock(void* connection, int attempts) {
  // 0 makes SQLite give up with SQLITE_BUSY, 1 makes it retry. With no deadline, 10 sleeps of 1 ms
  // and 490 of 10 ms come to about 4910 ms before it gives up.
  const int64_t deadline = static_cast<SqliteConnection*>(connection)->deadlineMs;
  if (deadline != 0 ? steadyMs() >= deadline : attempts >= 500) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(attempts < 10 ? 1 : 10));
  return 1;
}

// Progress handler: ends a statement that runs past the call's deadline.
int pastDeadline(void* connection) {
  const int64_t deadline = static_cast<SqliteConnection*>(connection)->deadlineMs;
  // Checked every 1000 virtual machine steps; a non-zero result interrupts the statement with
  // SQLITE_INTERRUPT.
  return deadline != 0 && steadyMs() >= deadline;
}

}  // namespace

// Filters on kind and digest, the leading columns of the signatures key.
const char* const kSqliteProbe =
    "SELECT m.name FROM signatures AS s JOIN malware AS m ON m.id = s.malware_id "
    "WHERE s.kind = ?1 AND s.digest = ?2";

// Device and inode together tell this file apart from another one later put at the same path.
bool fileIdentity(const std::string& path, FileIdentity& identity) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  identity = {st.st_dev, st.st_ino};
  return true;
}

// Finalizing a null statement does nothing, so this also frees a connection whose open failed
// midway.
SqliteConnection::~SqliteConnection() {
  for (const auto& [member, sql] : statements()) sqlite3_finalize(this->*member);
  sqlite3_close(db);
}

// On any failure the unique_ptr closes the handle, which sqlite3_open_v2 may return even when it
// fails. Without create, neither the file nor the schema is made, so a file without the tables
// fails at prepare. The handlers go in first so the schema also waits on locks; foreign_keys is
// per connection, and the cascade needs it.
std::unique_ptr<SqliteConnection> SqliteConnection::open(const std::string& path, bool create, std::string& error) {
  auto c = std::make_unique<SqliteConnection>();
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(path.c_str(), &c->db, flags, nullptr) != SQLITE_OK) {
    error = "cannot open " + path + ": " + (c->db ? sqlite3_errmsg(c->db) : "out of memory");
    return nullptr;
  }
  fileIdentity(path, c->file);
  sqlite3_busy_handler(c->db, waitForLock, c.get());
  sqlite3_progress_handler(c->db, 1000, pastDeadline, c.get());
  if (!execute(c->db, "PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL;", path, error)) return nullptr;
  if (create && !execute(c->db, kSchema, path + ": cannot create the schema", error)) return nullptr;
  for (const auto& [member, sql] : statements()) {
    if (sqlite3_prepare_v3(c->db, sql, -1, SQLITE_PREPARE_PERSISTENT, &(c.get()->*member), nullptr) != SQLITE_OK) {
      error = path + ": cannot prepare \"" + sql + "\": " + sqlite3_errmsg(c->db);
      return nullptr;
    }
  }
  return c;
}

// SQLITE_ROW also counts as success, though the row is left unread; the reset runs on return,
// after fail has read SQLite's error.
bool SqliteConnection::step(sqlite3_stmt* stmt, std::string& error) {
  StatementReset reset{stmt};
  const int rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
    error = fail("database error");
    return false;
  }
  return true;
}

// SQLITE_BUSY and SQLITE_INTERRUPT are what the two handlers end a statement with at the deadline;
// any other code marks the connection broken so release drops it. Call this right after the
// failing step, before another statement replaces the error.
std::string SqliteConnection::fail(const std::string& what) {
  const int code = sqlite3_errcode(db);
  if (code != SQLITE_BUSY && code != SQLITE_INTERRUPT) broken = true;
  return what + ": " + sqlite3_errmsg(db);
}

// Clearing the bindings sets every parameter back to NULL, so no value carries into the
// statement's next use.
StatementReset::~StatementReset() {
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
}

}  // namespace vorunda::server
