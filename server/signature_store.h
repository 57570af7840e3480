// The signature store: known malware, the digests that identify it and the statistics of
// past lookups. The server and the command line reach the database only through this
// interface; the SQLite store (one machine) and the PostgreSQL store (several server
// processes sharing one database) implement it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "server/lookup_document.h"

namespace vorunda::server {

// "sig1" ... "sig8"; false for any other text.
bool digestKindFromText(const std::string& text, DigestKind& kind);
const char* digestKindText(DigestKind kind);
// 32 lower-case hexadecimal digits for the MD5 kinds, 40 for sig8.
bool isValidDigest(DigestKind kind, const std::string& digest);

// The risk the program shows for a name: "heuristic.hiddenmodule" low (1), names
// beginning "riskware." medium (2), all others high (3).
int riskOfName(const std::string& name);

// A malware name the store accepts: printable UTF-8, writable in Windows-1252 within 255
// bytes. `why` says what is wrong otherwise.
bool isValidMalwareName(const std::string& name, std::string& why);

struct SignatureRow {
  std::string name;
  DigestKind kind = DigestKind::Sig2;
  std::string digest;
};

// Checks an addition before any store sees it: the name and every digest. `error` says
// what is wrong otherwise.
bool validSignatures(const std::string& name, const std::vector<SignatureRow>& signatures, std::string& error);

struct MalwareInfo {
  std::string name;
  int risk = 3;
  std::string description;
  std::vector<SignatureRow> signatures;
};

// The names found for one signature section, sorted, without repeats.
struct SectionMatch {
  uint32_t number = 0;
  std::vector<std::string> names;
};

struct StoreStatistics {
  uint64_t malwareCount = 0;
  uint64_t signatureCount = 0;
  uint64_t lookups = 0;
  uint64_t sectionsLookedUp = 0;
  uint64_t matches = 0;
  // (value, lookups) pairs, most frequent first.
  std::vector<std::pair<std::string, uint64_t>> byOs, byLangid, byRefer;
};

class SignatureStore {
 public:
  virtual ~SignatureStore() = default;

  // Looks up sig1, sig2, sig3 and sig8 of every section (empty digests are skipped).
  // Appends one SectionMatch per section with at least one name, in section order.
  // False on a database failure, with `error` set.
  virtual bool lookup(const std::vector<SignatureSection>& sections, std::vector<SectionMatch>& matches,
                      std::string& error) = 0;

  // Keeps one lookup's summary and its number of matched names for the statistics.
  virtual bool recordLookup(const LookupSummary& summary, uint32_t matchCount, std::string& error) = 0;

  // Adds the signatures under `name`, creating the entry (with `description`, risk from
  // the name) when it does not exist. Digests already known for that name are kept once.
  // All or nothing: false with `error` when a name or digest is invalid.
  virtual bool addSignatures(const std::string& name, const std::string& description,
                             const std::vector<SignatureRow>& signatures, std::string& error) = 0;

  // Removes one signature of a name, or with `digest` empty the whole entry. `removed`
  // tells how many signature rows went.
  virtual bool removeSignatures(const std::string& name, DigestKind kind, const std::string& digest,
                                uint64_t& removed, std::string& error) = 0;

  // Calls `row` for every signature (of `name` only, when not empty), by name, kind, digest.
  virtual bool listSignatures(const std::string& name, const std::function<void(const SignatureRow&)>& row,
                              std::string& error) = 0;

  // False with `error` empty when the name is not in the store.
  virtual bool findMalware(const std::string& name, MalwareInfo& info, std::string& error) = 0;

  virtual bool statistics(StoreStatistics& stats, std::string& error) = 0;

  // Lookup summaries recorded but not yet written.
  virtual size_t pendingStatistics() const = 0;
  // Lookup summaries dropped at the statistics queue's bounds since the store opened.
  virtual uint64_t droppedStatistics() const { return 0; }
  // Batches of lookup summaries the database refused since the store opened.
  virtual uint64_t refusedStatisticsBatches() const { return 0; }

  // Bounds every later call's time in the database to `ms` milliseconds: a call that
  // waits longer on the database (locked, stopped, unreachable) fails with an error.
  virtual void setCallTimeout(int ms) = 0;
};

}  // namespace vorunda::server
