// The demonstration set a new store is seeded with. The digests identify no real file;
// deployments add real signatures with the import command.
#pragma once

#include <string>
#include <vector>

#include "server/signature_store.h"

namespace vorunda::server {

struct DemonstrationEntry {
  std::string name;
  std::string description;
  std::vector<SignatureRow> signatures;
};

// The entries in a fixed order.
std::vector<DemonstrationEntry> demonstrationSet();

// Adds the set through the store's own addSignatures; false with `error` on failure.
bool seedDemonstrationSet(SignatureStore& store, std::string& error);

}  // namespace vorunda::server
