// One libpq connection of the PostgreSQL store with its statements prepared, and the
// small helpers that run them with text parameters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace vorunda::server {

struct PgResultFree {
  void operator()(pg_result* r) const;
};
using PgResult = std::unique_ptr<pg_result, PgResultFree>;

struct PostgresConnection {
  pg_conn* conn = nullptr;
  bool broken = false;  // its state is unknown (session lost, no answer): close it
  // The steady-clock millisecond by which the current store call must have its answers
  // (0: none); a statement still unanswered then is abandoned and the connection broken.
  int64_t deadlineMs = 0;
  int statementTimeoutMs = 0;  // the session's statement_timeout (0: the database's)

  ~PostgresConnection();

  // Connects, waiting at most `connectTimeoutSeconds` (unless the address names its own
  // connect_timeout); nullptr with `error` otherwise.
  static std::unique_ptr<PostgresConnection> open(const std::string& conninfo, std::string& error,
                                                  int connectTimeoutSeconds = 10);
  // Sets the session's statement_timeout unless it is `ms` already.
  bool limitStatements(int ms, std::string& error);
  // Prepares every statement of the store (the schema must exist).
  bool prepare(std::string& error);

  // Runs prepared statement `name` with text parameters. Returns the result when it
  // succeeded (rows or none), nullptr with `error` otherwise; the connection is marked
  // broken when the session is gone, while a statement the database refused leaves it
  // usable once the transaction is rolled back.
  PgResult run(const char* name, const std::vector<std::string>& params, std::string& error);
  // Runs plain SQL without parameters (transaction control, schema).
  bool exec(const char* sql, std::string& error);

 private:
  // Sends what is queued and collects the results of one command, within the deadline;
  // the first failed result if any, else the last.
  PgResult await(const char* what, std::string& error);
};

// The text of column `column` of row `row`.
std::string pgText(pg_result* r, int row, int column);
// The number of rows.
int pgRows(pg_result* r);
// A PostgreSQL array literal of text elements, each quoted and escaped.
std::string pgTextArray(const std::vector<std::string>& values);
// True when PostgreSQL text can hold `text`: valid UTF-8 without a NUL character. A name
// that is not is in no table, so asking for it is "not found", never a database error.
bool pgCanHold(const std::string& text);
// `text` as PostgreSQL text can hold it: each NUL character, and each byte that does not
// start a valid UTF-8 sequence, becomes U+FFFD.
std::string pgSafeText(const std::string& text);

// Creates the schema when it is missing; one process at a time.
bool createPostgresSchema(PostgresConnection& c, std::string& error);

}  // namespace vorunda::server
