// Signature feeds in and out of a store: a whole feed read, checked line by line and added
// name by name; the store's signatures written as a feed that other tools load.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <ostream>
#include <string>

#include "server/signature_feeds.h"
#include "server/signature_store.h"

namespace vorunda::server {

// One message line for the operator ("feed.hdb:12: ..."), without its line end.
using FeedReport = std::function<void(const std::string& message)>;

// The reports of one import or export beyond this many are counted, not shown.
inline constexpr size_t kMaxFeedReports = 100;

struct FeedImportOptions {
  FeedFormat format = FeedFormat::Tsv;
  std::string name;         // for formats whose lines carry no name
  std::string description;  // of entries that do not exist yet
  bool strict = false;      // the first bad line ends the import before anything is added
};

struct FeedImportResult {
  size_t signatures = 0;  // distinct (name, kind, digest) rows handed to the store
  size_t names = 0;
  std::string lastName;  // of the names added
  size_t badLines = 0;
  size_t skippedLines = 0;  // well formed, but never a match for the scan
};

// Reads the feed whole from `in` (`label` names it in messages, "LABEL:LINE: why"),
// reporting each bad and each skipped line, then adds its signatures one name at a time,
// each name all or nothing, so the store never holds half of an entry and an import that
// runs again adds nothing twice. False with `error`, nothing added, when the input is no
// feed of its format (a CSV header without a digest column), when a line is bad under
// `strict`, or when it holds no signature at all; false with `error` when the store fails,
// after the names added before the failure.
bool importFeed(SignatureStore& store, std::istream& in, const std::string& label, const FeedImportOptions& options,
                const FeedReport& report, FeedImportResult& result, std::string& error);

struct FeedExportResult {
  size_t signatures = 0;  // lines written
  size_t unwritable = 0;  // signatures whose name the format cannot carry
};

// Writes every signature of `name` (of all names when empty) that `format` carries, as
// exported lines after the format's header. A signature whose name the format cannot
// carry is reported and counted. False with `error` when the store fails or the output
// cannot be written.
bool exportFeed(SignatureStore& store, FeedFormat format, const std::string& name, std::ostream& out,
                const FeedReport& report, FeedExportResult& result, std::string& error);

// The same into the file at `path`: written to a new file beside it that takes its place
// only when whole, so a reader finds the old feed or the new one, never a part.
bool exportFeedToFile(SignatureStore& store, FeedFormat format, const std::string& name, const std::string& path,
                      const FeedReport& report, FeedExportResult& result, std::string& error);

}  // namespace vorunda::server
