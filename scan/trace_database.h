// The trace database of a scan: the record lines of the embedded container, loaded at the
// start of a scan with the location token table of that moment, released after the checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/environment.h"
#include "platform/registry.h"
#include "scan/location_token_table.h"
#include "scan/trace_record.h"

namespace vorunda {

class TraceDatabase {
 public:
  // True when the bytes are a container whose MD5 matches (see checkTraceContainer).
  static bool verifyContainer(const uint8_t* bytes, size_t size);

  // Replaces the records with those of the container and rebuilds the token table from
  // `registry` and `environment`. A container that fails verification, whose record
  // section cannot be read, that inflates to less than it declares, or that holds more
  // than kTraceRecordMax record lines gives no records;
  // the token table is built all the same, its keys opened in `view`. Returns the number
  // of records. The bytes are only read; the caller keeps them.
  size_t load(const uint8_t* bytes, size_t size, Registry& registry, Environment& environment,
              RegistryView view = RegistryView::Default);

  // Whether the last load read a container that verified and inflated whole. False for a
  // missing, damaged or short container, whose scan then tests no traces at all: a result
  // that must not pass for a clean machine.
  bool loadedWhole() const { return loadedWhole_; }

  size_t recordCount() const { return records_.size(); }
  // 0-based; index must be below recordCount().
  const TraceRecord& record(size_t index) const { return records_[index]; }
  const LocationTokenTable& tokens() const { return tokens_; }

  // Frees the records and the token table; the count becomes 0.
  void release();

 private:
  std::vector<TraceRecord> records_;
  LocationTokenTable tokens_;
  bool loadedWhole_ = false;
};

}  // namespace vorunda
