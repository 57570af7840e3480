// One libpq connection of the PostgreSQL store with its statements prepared, and the
// small helpers that run them with text parameters.
#pragma once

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
  bool broken = false;  // something failed: close it rather than use it again

  ~PostgresConnection();

  // Connects; nullptr with `error` otherwise.
  static std::unique_ptr<PostgresConnection> open(const std::string& conninfo, std::string& error);
  // Prepares every statement of the store (the schema must exist).
  bool prepare(std::string& error);

  // Runs prepared statement `name` with text parameters. Returns the result when it
  // succeeded (rows or none), nullptr with `error` (and the connection marked broken)
  // otherwise.
  PgResult run(const char* name, const std::vector<std::string>& params, std::string& error);
  // Runs plain SQL without parameters (transaction control, schema).
  bool exec(const char* sql, std::string& error);
};

// The text of column `column` of row `row`.
std::string pgText(pg_result* r, int row, int column);
// The number of rows.
int pgRows(pg_result* r);
// A PostgreSQL array literal of text elements, each quoted and escaped.
std::string pgTextArray(const std::vector<std::string>& values);
// PostgreSQL text holds no NUL character: each becomes U+FFFD.
std::string pgSafeText(const std::string& text);

// Creates the schema when it is missing; one process at a time.
bool createPostgresSchema(PostgresConnection& c, std::string& error);

}  // namespace vorunda::server
