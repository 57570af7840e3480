// One connection to the SQLite signature file with every statement of the store prepared
// once: the schema, opening, and the small helpers that run a statement.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace vorunda::server {

// The file a connection was opened on, to notice a file replaced at the same path.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity& o) const { return device == o.device && inode == o.inode; }
  bool operator!=(const FileIdentity& o) const { return !(*this == o); }
};
// The identity of the file at `path`; false when there is none.
bool fileIdentity(const std::string& path, FileIdentity& identity);

struct SqliteConnection {
  sqlite3* db = nullptr;
  FileIdentity file;
  bool broken = false;  // an operation failed: not to be used again
  // The steady-clock millisecond by which the current store call must be done (0: none).
  // A lock that is not free by then, or a statement still running, ends the statement
  // with SQLITE_BUSY or SQLITE_INTERRUPT, which leave the connection usable.
  int64_t deadlineMs = 0;

  sqlite3_stmt* begin = nullptr;       // reading transaction
  sqlite3_stmt* beginWrite = nullptr;  // takes the write lock at once, so writers queue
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
  sqlite3_stmt* isSeeded = nullptr;
  sqlite3_stmt* markSeeded = nullptr;

  ~SqliteConnection();

  // Opens `path` (creating the file and its schema when `create`) and prepares every
  // statement. nullptr with `error` naming the file otherwise.
  static std::unique_ptr<SqliteConnection> open(const std::string& path, bool create, std::string& error);

  // Runs a statement that returns no rows we need; false with `error`, and the
  // connection marked broken, on failure. The statement is reset either way.
  bool step(sqlite3_stmt* stmt, std::string& error);
  // Returns SQLite's message with `what` before it, and marks the connection broken
  // unless the statement only ran out of time.
  std::string fail(const std::string& what);
};

// Resets a statement when the scope ends, so an early return never leaves it busy.
struct StatementReset {
  sqlite3_stmt* stmt;
  ~StatementReset();
};

// The digest probe, also for the tests that guard its index use.
extern const char* const kSqliteProbe;

}  // namespace vorunda::server
