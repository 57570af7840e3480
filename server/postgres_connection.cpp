// The libpq connection of the PostgreSQL store: schema, prepared statements, helpers.
#include "server/postgres_connection.h"

#include <libpq-fe.h>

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

std::string message(pg_conn* conn, const char* what) {
  std::string text = std::string(what) + ": " + (conn ? PQerrorMessage(conn) : "out of memory");
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

void PgResultFree::operator()(pg_result* r) const { PQclear(r); }

PostgresConnection::~PostgresConnection() { PQfinish(conn); }

std::unique_ptr<PostgresConnection> PostgresConnection::open(const std::string& conninfo, std::string& error) {
  auto c = std::make_unique<PostgresConnection>();
  c->conn = PQconnectdb(conninfo.c_str());
  if (c->conn == nullptr || PQstatus(c->conn) != CONNECTION_OK) {
    error = message(c->conn, "cannot connect to the PostgreSQL database");
    return nullptr;
  }
  // Notices ("relation already exists, skipping") are not for the operator's terminal.
  PQsetNoticeProcessor(c->conn, [](void*, const char*) {}, nullptr);
  return c;
}

bool PostgresConnection::prepare(std::string& error) {
  for (const Statement& s : kStatements) {
    PgResult r(PQprepare(conn, s.name, s.sql, 0, nullptr));
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
      error = message(conn, (std::string("cannot prepare ") + s.name).c_str());
      broken = true;
      return false;
    }
  }
  return true;
}

PgResult PostgresConnection::run(const char* name, const std::vector<std::string>& params, std::string& error) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const std::string& p : params) values.push_back(p.c_str());
  PgResult r(PQexecPrepared(conn, name, static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0));
  const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return r;
  error = message(conn, name);
  broken = true;
  return nullptr;
}

bool PostgresConnection::exec(const char* sql, std::string& error) {
  PgResult r(PQexec(conn, sql));
  const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return true;
  error = message(conn, "database error");
  broken = true;
  return false;
}

std::string pgText(pg_result* r, int row, int column) {
  return std::string(PQgetvalue(r, row, column), static_cast<size_t>(PQgetlength(r, row, column)));
}

int pgRows(pg_result* r) { return PQntuples(r); }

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

std::string pgSafeText(const std::string& text) {
  if (text.find('\0') == std::string::npos) return text;
  std::string out;
  for (char ch : text) {
    if (ch == '\0')
      out += "\xEF\xBF\xBD";
    else
      out += ch;
  }
  return out;
}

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
