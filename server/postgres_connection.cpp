// The libpq connection of the PostgreSQL store: schema, prepared statements, helpers.
#include "server/postgres_connection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "utils/text.h"

namespace vorunda::server {
namespace {

// Taken by every process that creates the schema, so two first starts do not race.
constexpr const char* kSchema = R"sql(
SELECT pg_advisory_xact_lock(727401);
CREATE TABLE IF NOT EXISTS malware (
  id BIGSERIAL PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  risk INTEGER NOT NULL,
  description TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS signatures (
  kind SMALLINT NOT NULL,
  digest TEXT NOT NULL,
  malware_id BIGINT NOT NULL REFERENCES malware(id) ON DELETE CASCADE,
  PRIMARY KEY (kind, digest, malware_id)
);
CREATE INDEX IF NOT EXISTS signatures_by_malware ON signatures (malware_id);
CREATE TABLE IF NOT EXISTS lookups (
  id BIGSERIAL PRIMARY KEY,
  received TIMESTAMPTZ NOT NULL DEFAULT now(),
  scan_seconds BIGINT NOT NULL,
  os TEXT NOT NULL,
  langid TEXT NOT NULL,
  refer TEXT NOT NULL,
  num INTEGER NOT NULL,
  traces INTEGER NOT NULL,
  matches INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value BIGINT NOT NULL);
INSERT INTO meta (key, value) VALUES ('generation', 0) ON CONFLICT DO NOTHING;
CREATE OR REPLACE FUNCTION vorunda_next_generation() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  UPDATE meta SET value = value + 1 WHERE key = 'generation';
  RETURN NULL;
END $$;
CREATE OR REPLACE TRIGGER signatures_generation AFTER INSERT ON signatures
  FOR EACH STATEMENT EXECUTE FUNCTION vorunda_next_generation();
)sql";

// One entry per prepared statement; prepare registers each name on a connection and run refers to
// it by that name.
struct Statement {
  const char* name;
  const char* sql;
};

// Text in ORDER BY is compared byte by byte (COLLATE "C"), as SQLite does.
constexpr Statement kStatements[] = {
    {"probe",
     "SELECT s.kind, s.digest, m.name FROM signatures AS s JOIN malware AS m ON m.id = s.malware_id "
     "WHERE (s.kind, s.digest) IN (SELECT * FROM unnest($1::smallint[], $2::text[]))"},
    {"record",
     "INSERT INTO lookups (scan_seconds, os, langid, refer, num, traces, matches) "
     "SELECT * FROM unnest($1::bigint[], $2::text[], $3::text[], $4::text[], $5::int[], $6::int[], $7::int[])"},
    {"insertMalware", "INSERT INTO malware (name, risk, description) VALUES ($1, $2, $3) ON CONFLICT (name) DO NOTHING"},
    {"findId", "SELECT id FROM malware WHERE name = $1"},
    {"findIdForUpdate", "SELECT id FROM malware WHERE name = $1 FOR UPDATE"},
    {"insertSignatures",
     "INSERT INTO signatures (kind, digest, malware_id) "
     "SELECT k, d, $3 FROM unnest($1::smallint[], $2::text[]) AS t (k, d) ON CONFLICT DO NOTHING"},
    {"deleteSignature", "DELETE FROM signatures WHERE kind = $1 AND digest = $2 AND malware_id = $3"},
    {"deleteMalware", "DELETE FROM malware WHERE id = $1"},
    {"countOfMalware", "SELECT count(*) FROM signatures WHERE malware_id = $1"},
    {"listAll",
     "SELECT m.name, s.kind, s.digest FROM signatures AS s JOIN malware AS m ON m.id = s.malware_id "
     "ORDER BY m.name COLLATE \"C\", s.kind, s.digest COLLATE \"C\""},
    {"listOne",
     "SELECT m.name, s.kind, s.digest FROM signatures AS s JOIN malware AS m ON m.id = s.malware_id "
     "WHERE m.name = $1 ORDER BY s.kind, s.digest COLLATE \"C\""},
    {"malwareRow", "SELECT risk, description FROM malware WHERE name = $1"},
    {"totals", "SELECT (SELECT count(*) FROM malware), (SELECT count(*) FROM signatures)"},
    {"lookupTotals", "SELECT count(*), coalesce(sum(num), 0), coalesce(sum(matches), 0) FROM lookups"},
    {"byOs", "SELECT os, count(*) AS n FROM lookups GROUP BY os ORDER BY n DESC, os COLLATE \"C\""},
    {"byLangid", "SELECT langid, count(*) AS n FROM lookups GROUP BY langid ORDER BY n DESC, langid COLLATE \"C\""},
    {"byRefer", "SELECT refer, count(*) AS n FROM lookups GROUP BY refer ORDER BY n DESC, refer COLLATE \"C\""},
    {"generation", "SELECT value FROM meta WHERE key = 'generation'"},
    {"allDigests", "SELECT kind, digest FROM signatures"},
    {"isSeeded", "SELECT 1 FROM meta WHERE key = 'seeded'"},
    {"markSeeded", "INSERT INTO meta (key, value) VALUES ('seeded', 1) ON CONFLICT DO NOTHING"},
};

// Prefixes libpq's last error with what failed and strips its trailing newline; a null connection
// is reported as out of memory, the case where PQconnectdbParams returns no handle.
std::string message(pg_conn* conn, const char* what) {
  std::string text = std::string(what) + ": " + (conn ? PQerrorMessage(conn) : "out of memory");
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Milliseconds on the steady clock, the scale that deadlineMs is compared in.
int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Both success statuses count: COMMAND_OK for statements without rows, TUPLES_OK for queries.
bool succeeded(pg_result* r) {
  const ExecStatusType status = PQresultStatus(r);
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

}  // namespace

void PgResultFree::operator()(pg_result* r) const { PQclear(r); }

// Also runs for a connection whose open failed, since libpq wants a failed handle finished too.
PostgresConnection::~PostgresConnection() { PQfinish(conn); }

std::unique_ptr<PostgresConnection> PostgresConnection::open(const std::string& conninfo, std::string& error,
                                                             int connectTimeoutSeconds) {
  auto c = std::make_unique<PostgresConnection>();
  // The time-out comes before the address, so that one the address names wins.
  const std::string timeout = std::to_string(connectTimeoutSeconds);
  const char* keys[] = {"connect_timeout", "dbname", nullptr};
  const char* values[] = {timeout.c_str(), conninfo.c_str(), nullptr};
  // With expand_dbname set to 1, the dbname value is parsed as a full connection string or URI,
  // and its settings override earlier keys.
  c->conn = PQconnectdbParams(keys, values, 1);
  // When connecting fails, c still owns the handle and its destructor finishes it.
  if (c->conn == nullptr || PQstatus(c->conn) != CONNECTION_OK) {
    error = message(c->conn, "cannot connect to the PostgreSQL database");
    return nullptr;
  }
  // Notices ("relation already exists, skipping") are not for the operator's terminal.
  PQsetNoticeProcessor(c->conn, [](void*, const char*) {}, nullptr);
  // Sending never blocks: a database that stops reading costs the deadline, not a thread.
  PQsetnonblocking(c->conn, 1);
  return c;
}

bool PostgresConnection::limitStatements(int ms, std::string& error) {
  // Cached so that a call with an unchanged time-out costs no round trip; the cache changes only
  // after the SET succeeded.
  if (ms == statementTimeoutMs) return true;
  const std::string sql = "SET statement_timeout = " + std::to_string(ms);
  if (!exec(sql.c_str(), error)) return false;
  statementTimeoutMs = ms;
  return true;
}

// Each statement is sent and awaited in turn under the current deadline; any failure marks the
// connection broken so it is closed rather than reused with a statement missing.
bool PostgresConnection::prepare(std::string& error) {
  for (const Statement& s : kStatements) {
    if (!PQsendPrepare(conn, s.name, s.sql, 0, nullptr)) {
      error = message(conn, (std::string("cannot prepare ") + s.name).c_str());
      broken = true;
      return false;
    }
    PgResult r = await(s.name, error);
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
      // When await returned nothing it has already written error; only a refused preparation needs
      // the message here.
      if (r) error = message(conn, (std::string("cannot prepare ") + s.name).c_str());
      broken = true;
      return false;
    }
  }
  return true;
}

PgResult PostgresConnection::await(const char* what, std::string& error) {
  // Waits for the socket to become ready for `events`; false once the deadline passed.
  auto wait = [&](short events) {
    int timeout = -1;
    if (deadlineMs != 0) {
      const int64_t left = deadlineMs - steadyMs();
      if (left <= 0) return false;
      timeout = static_cast<int>(std::min<int64_t>(left, 1 << 30));
    }
    pollfd p{PQsocket(conn), events, 0};
    const int n = ::poll(&p, 1, timeout);
    return n > 0 || (n < 0 && errno == EINTR);
  };
  // A transport failure or missed deadline leaves the protocol state unknown, so the connection is
  // marked broken.
  auto lost = [&](const char* why) {
    error = std::string(what) + ": " + why;
    broken = true;
    return PgResult();
  };
  for (;;) {
    // PQflush returns 1 while data is still queued; the socket is watched for reading too, and
    // input consumed, so output from the server cannot stall the send.
    const int flushed = PQflush(conn);
    if (flushed == 0) break;
    if (flushed < 0) return lost(PQerrorMessage(conn));
    if (!wait(POLLIN | POLLOUT)) return lost("the database did not take the statement in time");
    if (!PQconsumeInput(conn)) return lost(PQerrorMessage(conn));
  }
  PgResult kept;
  for (;;) {
    // A result is read only once PQisBusy says it is complete, so PQgetResult never blocks on the
    // non-blocking socket.
    while (PQisBusy(conn)) {
      if (!wait(POLLIN)) return lost("the database did not answer in time");
      if (!PQconsumeInput(conn)) return lost(PQerrorMessage(conn));
    }
    // A null result ends the command; a multi-statement text such as the schema yields one result
    // per statement before it.
    PgResult r(PQgetResult(conn));
    if (!r) break;
    // Every result is taken, so the connection is ready for the next command.
    if (!kept || succeeded(kept.get())) kept = std::move(r);
  }
  return kept;
}

PgResult PostgresConnection::run(const char* name, const std::vector<std::string>& params, std::string& error) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const std::string& p : params) values.push_back(p.c_str());
  PgResult r;
  // A failed send leaves r empty, which falls through to the error below with libpq's message.
  if (PQsendQueryPrepared(conn, name, static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0)) {
    r = await(name, error);
    // await has already set error and marked the connection broken.
    if (!r && broken) return nullptr;
  }
  const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return r;
  error = message(conn, name);
  // A refused statement leaves the session up and the connection usable; only a lost session marks
  // it broken.
  if (PQstatus(conn) != CONNECTION_OK) broken = true;
  return nullptr;
}

// Same flow as run, for SQL text sent without parameters; several statements in one text run as
// one command.
bool PostgresConnection::exec(const char* sql, std::string& error) {
  PgResult r;
  if (PQsendQuery(conn, sql)) {
    r = await("database error", error);
    if (!r && broken) return false;
  }
  const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return true;
  error = message(conn, "database error");
  if (PQstatus(conn) != CONNECTION_OK) broken = true;
  return false;
}

std::string pgText(pg_result* r, int row, int column) {
  // The length comes from libpq rather than from a terminating NUL.
  return std::string(PQgetvalue(r, row, column), static_cast<size_t>(PQgetlength(r, row, column)));
}

int pgRows(pg_result* r) { return PQntuples(r); }

// Every element is quoted so that empty text, commas, braces or the word NULL stay plain text: x
// and NULL give {"x","NULL"}. Inside quotes only a double quote and a backslash need a backslash
// before them.
std::string pgTextArray(const std::vector<std::string>& values) {
  std::string out = "{";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    out += '"';
    for (char ch : values[i]) {
      if (ch == '"' || ch == '\\') out += '\\';
      out += ch;
    }
    out += '"';
  }
  out += '}';
  return out;
}

// The UTF-16 conversion is made only for its success; its output is dropped.
bool pgCanHold(const std::string& text) {
  std::u16string ignored;
  return text.find('\0') == std::string::npos && utf8ToUtf16Strict(text, ignored);
}

// Text that already fits is returned unchanged; otherwise it goes through UTF-16 and each NUL unit
// becomes U+FFFD before converting back.
std::string pgSafeText(const std::string& text) {
  if (pgCanHold(text)) return text;
  std::u16string wide = fromUtf8(text);
  for (char16_t& ch : wide)
    if (ch == 0) ch = 0xFFFD;
  return toUtf8(wide);
}

// The schema runs inside one transaction, so the advisory transaction lock it takes first is held
// until COMMIT or ROLLBACK and a second process waits there. The rollback's own error is ignored
// so the schema error is what gets reported.
bool createPostgresSchema(PostgresConnection& c, std::string& error) {
  if (!c.exec("BEGIN", error)) return false;
  if (!c.exec(kSchema, error)) {
    std::string ignored;
    c.exec("ROLLBACK", ignored);
    error = "cannot create the schema: " + error;
    return false;
  }
  return c.exec("COMMIT", error);
}

}  // namespace vorunda::server
