// The store a `--db` value names: a postgresql:// (or postgres://) address opens the
// PostgreSQL store, anything else is the path of a SQLite file.
#pragma once

#include <memory>
#include <string>

#include "server/signature_store.h"

namespace vorunda::server {

std::unique_ptr<SignatureStore> openSignatureStore(const std::string& db, std::string& error);

}  // namespace vorunda::server
