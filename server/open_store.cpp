// Chooses the signature store by the form of its address.
#include "server/open_store.h"

#include "server/postgres_store.h"
#include "server/sqlite_store.h"

namespace vorunda::server {

std::unique_ptr<SignatureStore> openSignatureStore(const std::string& db, std::string& error) {
  if (isPostgresAddress(db)) return PostgresStore::open(db, error);
  return SqliteStore::open(db, error);
}

}  // namespace vorunda::server
