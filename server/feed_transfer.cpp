// Importing a feed into a store and exporting a store as a feed.
#include "server/feed_transfer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <tuple>
#include <vector>

namespace vorunda::server {
namespace {

// Passes reports on up to kMaxFeedReports and counts the rest.
class LimitedReport {
 public:
  // Holds a reference to `report`, which must outlive this object. With an empty `report`,
  // messages are still counted but go nowhere.
  explicit LimitedReport(const FeedReport& report) : report_(report) {}
  void operator()(const std::string& message) {
    if (shown_ < kMaxFeedReports) {
      ++shown_;
      if (report_) report_(message);
    } else {
      ++left_;
    }
  }
  // Says how many were left out, if any.
  void finish(const std::string& label) {
    // Says nothing when no message was held back.
    if (left_ > 0 && report_) report_(label + ": " + std::to_string(left_) + " more lines not shown");
  }

 private:
  const FeedReport& report_;
  size_t shown_ = 0, left_ = 0;
};

}  // namespace

bool importFeed(SignatureStore& store, std::istream& in, const std::string& label, const FeedImportOptions& options,
                const FeedReport& report, FeedImportResult& result, std::string& error) {
  // Reset first, so counts from an earlier call never carry over.
  result = {};
  LimitedReport limited(report);
  FeedReader reader(options.format, options.name);
  FeedLines lines(in);
  // By name, so that each entry is added in one transaction; rows sorted and unique below.
  std::map<std::string, std::vector<SignatureRow>> byName;
  std::string line;
  size_t number = 0;
  bool tooLong = false;
  // A line flagged too long is never given to the reader and counts as a bad line.
  while (lines.next(line, number, tooLong)) {
    const std::string where = label + ":" + std::to_string(number) + ": ";
    FeedLine read;
    if (tooLong)
      read = {FeedLineKind::Bad, {}, "line longer than " + std::to_string(kMaxFeedLineBytes) + " bytes"};
    else
      read = reader.read(line);
    switch (read.kind) {
      case FeedLineKind::Nothing: break;
      case FeedLineKind::Signatures:
        // Rows are grouped by the name each row carries, which the reader fills in.
        for (SignatureRow& row : read.rows) byName[row.name].push_back(std::move(row));
        break;
      case FeedLineKind::Skipped:
        ++result.skippedLines;
        limited(where + read.message);
        break;
      case FeedLineKind::Bad:
        ++result.badLines;
        // Nothing is in the store yet, because adding starts only after the loop.
        if (options.strict) {
          error = where + read.message;
          return false;
        }
        limited(where + read.message);
        break;
      // Fatal ends the import whatever `strict` says, before anything is added.
      case FeedLineKind::Fatal: error = where + read.message; return false;
    }
  }
  limited.finish(label);
  // Also reached when every line was skipped or bad.
  if (byName.empty()) {
    error = label + ": no signatures";
    return false;
  }
  // The map yields names in sorted order, so names are added in that order and lastName is the
  // greatest name added.
  for (auto& [name, rows] : byName) {
    auto key = [](const SignatureRow& r) { return std::tie(r.kind, r.digest); };
    // Sorting on (kind, digest) puts equal rows side by side, so unique can drop the copies. Two
    // lines giving one name the same Sig2 digest leave one row.
    std::sort(rows.begin(), rows.end(), [&](const SignatureRow& a, const SignatureRow& b) { return key(a) < key(b); });
    rows.erase(std::unique(rows.begin(), rows.end(), [&](const SignatureRow& a, const SignatureRow& b) { return key(a) == key(b); }),
               rows.end());
    // On failure, the names before this one in map order are already stored, and the message
    // counts them.
    if (!store.addSignatures(name, options.description, rows, error)) {
      error = label + ": " + name + ": " + error + " (" + std::to_string(result.names) +
              " names were added before; importing again adds the rest)";
      return false;
    }
    result.signatures += rows.size();
    ++result.names;
    result.lastName = name;
  }
  return true;
}

bool exportFeed(SignatureStore& store, FeedFormat format, const std::string& name, std::ostream& out,
                const FeedReport& report, FeedExportResult& result, std::string& error) {
  result = {};
  LimitedReport limited(report);
  out << feedHeader(format);
  std::string line, why, lastRefused;
  const bool listed = store.listSignatures(
      name,
      [&](const SignatureRow& row) {
        // Rows of kinds the format does not write are dropped without a count.
        if (!feedWrites(format, row.kind)) return;
        if (feedLine(format, row, line, why)) {
          out << line;
          ++result.signatures;
          return;
        }
        ++result.unwritable;
        // Rows come by name: one report for each name.
        if (row.name != lastRefused) limited(why);
        lastRefused = row.name;
      },
      error);
  limited.finish("export");
  if (!listed) return false;
  // Flushes before testing the stream, so errors in buffered writes show up.
  out.flush();
  if (!out) {
    error = "cannot write the feed";
    return false;
  }
  return true;
}

bool exportFeedToFile(SignatureStore& store, FeedFormat format, const std::string& name, const std::string& path,
                      const FeedReport& report, FeedExportResult& result, std::string& error) {
  // The process id in the name keeps two processes exporting to one path from sharing a temporary
  // file.
  const std::string temporary = path + ".part-" + std::to_string(::getpid());
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot write " + temporary;
    return false;
  }
  bool ok = exportFeed(store, format, name, out, report, result, error);
  out.close();
  // close flushes the file, so write errors at close are caught here.
  if (ok && !out) {
    error = "cannot write " + temporary;
    ok = false;
  }
  // The rename swaps in the whole file in one step, and only after everything succeeded.
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot put the feed in place at " + path;
    ok = false;
  }
  // On any failure the temporary file is removed, and the file at `path` is left as it was.
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

}  // namespace vorunda::server
