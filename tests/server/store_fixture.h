// A fresh signature store of either kind for one test: a SQLite file in a temporary
// folder, or a new database in the throwaway PostgreSQL cluster that the ctest fixture
// "postgres" starts (its address is in the file VORUNDA_TEST_POSTGRES names).
#pragma once

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>

#include "server/open_store.h"
#include "server/postgres_store.h"
#include "server/sqlite_store.h"
#include "server_test_support.h"

namespace vorunda::server::testing {

enum class StoreKind { Sqlite, Postgres };

inline const char* storeKindName(StoreKind kind) { return kind == StoreKind::Sqlite ? "Sqlite" : "Postgres"; }
inline void PrintTo(StoreKind kind, std::ostream* out) { *out << storeKindName(kind); }

// The address of the test cluster's database, or empty with `error`.
inline std::string postgresTestAddress(std::string& error) {
  const char* file = std::getenv("VORUNDA_TEST_POSTGRES");
  if (file == nullptr) {
    error = "VORUNDA_TEST_POSTGRES is not set: run this test through ctest, which starts the cluster";
    return {};
  }
  std::string url;
  std::ifstream(file) >> url;
  if (url.empty()) error = std::string("no cluster address in ") + file;
  return url;
}

class FreshStore {
 public:
  explicit FreshStore(StoreKind kind, StatisticsWriter::Timing timing = {}) : kind_(kind) {
    if (kind == StoreKind::Sqlite) {
      address_ = dir_.file("signatures.db");
      store_ = SqliteStore::open(address_, error_, timing);
      return;
    }
    admin_ = postgresTestAddress(error_);
    if (admin_.empty()) return;
    static std::atomic<int> counter{0};
    database_ = "t_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    if (!adminCommand("CREATE DATABASE " + database_)) return;
    address_ = admin_.substr(0, admin_.rfind('/') + 1) + database_;
    store_ = PostgresStore::open(address_, error_, timing);
  }
  ~FreshStore() {
    store_.reset();
    if (!database_.empty()) adminCommand("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
  }

  SignatureStore* get() { return store_.get(); }
  SignatureStore& operator*() { return *store_; }
  SignatureStore* operator->() { return store_.get(); }
  const std::string& error() const { return error_; }
  // The --db value of this store, for a second store or a server process on it.
  const std::string& address() const { return address_; }
  StoreKind kind() const { return kind_; }
  const TempDir& dir() const { return dir_; }
  // Closes this process's store (its queued statistics are written first).
  void close() { store_.reset(); }

 private:
  bool adminCommand(const std::string& sql) {
    PGconn* c = PQconnectdb(admin_.c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
      PGresult* r = PQexec(c, sql.c_str());
      ok = PQresultStatus(r) == PGRES_COMMAND_OK;
      if (!ok) error_ = sql + ": " + PQerrorMessage(c);
      PQclear(r);
    } else {
      error_ = std::string("cannot reach the test cluster: ") + PQerrorMessage(c);
    }
    PQfinish(c);
    return ok;
  }

  StoreKind kind_;
  TempDir dir_;
  std::string address_, admin_, database_, error_;
  std::unique_ptr<SignatureStore> store_;
};

}  // namespace vorunda::server::testing
