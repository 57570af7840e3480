// What the SQLite and the PostgreSQL stores share around their own SQL: connections
// borrowed for one call from a pool, the digest filter in front of the lookups, the names
// found gathered into SectionMatch lists, the order of each operation's steps (checks,
// transaction, the malware's row, commit or roll back, the filter forgotten after a
// change), and the lookup summaries on their way to the database through a
// StatisticsWriter. Each store keeps its statements, its binding, its error texts and its
// rules for when a connection is fit to use again.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/digest_filter.h"
#include "server/signature_store.h"
#include "server/statistics_writer.h"

namespace vorunda::server {

// Milliseconds of the steady clock, for the intervals between looks at the database.
int64_t steadyMilliseconds();

// The kinds a lookup asks for, in the order it gathers their names.
inline constexpr DigestKind kLookupKinds[] = {DigestKind::Sig1, DigestKind::Sig2, DigestKind::Sig3,
                                              DigestKind::Sig8};

// Calls `visit(kind, digest)` for each digest of `section` that is present and that
// `filter` lets through, kind by kind; stops with false as soon as `visit` returns false.
template <class Visit>
bool forEachFilteredDigest(const SignatureSection& section, const DigestFilter& filter, Visit&& visit) {
  for (DigestKind kind : kLookupKinds) {
    const std::string_view digest = section.digest(kind);
    if (digest.empty() || !filter.contains(digestFilterKey(static_cast<int>(kind), digest))) continue;
    if (!visit(kind, digest)) return false;
  }
  return true;
}

// Appends `names`, sorted and without repeats, as the match of section `number`; nothing
// when there are none.
void addSectionMatch(uint32_t number, std::vector<std::string> names, std::vector<SectionMatch>& matches);

// Walks the sections in order: `find(kind, digest, names)` appends to `names` what the
// database knows for one digest that the filter lets through, and returns false on a
// database failure, which ends the walk with false. Each section with a name becomes one
// SectionMatch.
template <class Find>
bool matchSections(const std::vector<SignatureSection>& sections, const DigestFilter& filter, Find&& find,
                   std::vector<SectionMatch>& matches) {
  for (const SignatureSection& section : sections) {
    std::vector<std::string> names;
    if (!forEachFilteredDigest(section, filter,
                               [&](DigestKind kind, std::string_view digest) { return find(kind, digest, names); }))
      return false;
    addSectionMatch(section.number, std::move(names), matches);
  }
  return true;
}

template <class Connection>
class DatabaseStore : public SignatureStore {
 public:
  bool lookup(const std::vector<SignatureSection>& sections, std::vector<SectionMatch>& matches,
              std::string& error) final;
  bool addSignatures(const std::string& name, const std::string& description,
                     const std::vector<SignatureRow>& signatures, std::string& error) final;
  bool removeSignatures(const std::string& name, DigestKind kind, const std::string& digest, uint64_t& removed,
                        std::string& error) final;
  bool listSignatures(const std::string& name, const std::function<void(const SignatureRow&)>& row,
                      std::string& error) final;
  bool findMalware(const std::string& name, MalwareInfo& info, std::string& error) final;
  // Queues the summary; the background writer stores it within the batch window.
  bool recordLookup(const LookupSummary& summary, uint32_t matchCount, std::string& error) final;
  size_t pendingStatistics() const final;
  uint64_t droppedStatistics() const final { return writer_ ? writer_->dropped() : 0; }
  uint64_t refusedStatisticsBatches() const final { return writer_ ? writer_->refusedBatches() : 0; }
  // Writes the queued summaries first, so the figures include every recorded lookup.
  bool statistics(StoreStatistics& stats, std::string& error) final;
  void setCallTimeout(int ms) final { callTimeoutMs_ = ms; }
  int callTimeoutMs() const { return callTimeoutMs_; }

  // A connection borrowed for one call; handed back at the end of its scope, where the
  // store decides whether it goes back to the pool or is closed. The call's deadline
  // starts when the connection is there.
  class Borrowed {
   public:
    Borrowed(DatabaseStore& store, std::string& error) : store_(store), c_(store.acquire(error)) {
      if (c_) c_->deadlineMs = steadyMilliseconds() + store.callTimeoutMs();
    }
    ~Borrowed() {
      if (c_) store_.release(std::move(c_));
    }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
    Connection* operator->() { return c_.get(); }
    Connection& operator*() { return *c_; }
    explicit operator bool() const { return c_ != nullptr; }

   private:
    DatabaseStore& store_;
    std::unique_ptr<Connection> c_;
  };

 protected:
  // A connection for one call, from the pool or newly opened; nullptr with `error`.
  virtual std::unique_ptr<Connection> acquire(std::string& error) = 0;
  // Takes a borrowed connection back: into the pool, or closed when it is not fit.
  virtual void release(std::unique_ptr<Connection> connection) = 0;
  // Writes one batch of summaries in one transaction: all of it or nothing.
  virtual bool writeBatch(const std::vector<PendingLookup>& batch, std::string& error) = 0;
  // The figures as the database has them now.
  virtual bool readStatistics(StoreStatistics& stats, std::string& error) = 0;
  // In one read transaction, so that the keys belong to the number: the store's
  // generation, and the filter key of every digest unless the generation is `known`
  // (then `keys` stays empty). The transaction is over when it returns; false with
  // `error` on a database failure.
  virtual bool readDigestKeys(Connection& c, std::optional<int64_t> known, int64_t& generation,
                              std::vector<uint64_t>& keys, std::string& error) = 0;

  // The steps of the operations above in the store's own SQL. Each returns false with
  // `error` on a database failure.
  //
  // False for a name the database cannot hold as text: such a name is never found.
  virtual bool canHold(const std::string&) const { return true; }
  // Starts and ends a write transaction; `finish` commits when `ok`, rolls back otherwise,
  // and returns true only for a commit that went through.
  virtual bool beginWrite(Connection& c, std::string& error) = 0;
  virtual bool finish(Connection& c, bool ok, std::string& error) = 0;
  // Appends to `matches` what the database knows of the digests of `sections` that
  // `filter` lets through, one SectionMatch per section with a name.
  virtual bool matchFiltered(Connection& c, const std::vector<SignatureSection>& sections, const DigestFilter& filter,
                             std::vector<SectionMatch>& matches, std::string& error) = 0;
  // Inside a write transaction: the malware named `name` (added with `description` when it
  // is new) gets `signatures`; one already there stays.
  virtual bool insertSignatures(Connection& c, const std::string& name, const std::string& description,
                                const std::vector<SignatureRow>& signatures, std::string& error) = 0;
  // Inside a write transaction: the row id of the malware named `name`, 0 when there is
  // none; the row stays locked until the transaction ends where the database can lock it.
  virtual bool findMalwareId(Connection& c, const std::string& name, int64_t& id, std::string& error) = 0;
  // Inside a write transaction: removes malware `id` with all its signatures, or only its
  // signature `kind`/`digest`; `removed` is how many signatures went.
  virtual bool deleteMalware(Connection& c, int64_t id, uint64_t& removed, std::string& error) = 0;
  virtual bool deleteSignature(Connection& c, int64_t id, DigestKind kind, const std::string& digest,
                               uint64_t& removed, std::string& error) = 0;
  // Calls `row` for every signature of `name`, or of every malware when `name` is empty.
  virtual bool readSignatures(Connection& c, const std::string& name,
                              const std::function<void(const SignatureRow&)>& row, std::string& error) = 0;
  // The risk and description of `name` into `info`; `found` false when there is none.
  virtual bool readMalware(Connection& c, const std::string& name, MalwareInfo& info, bool& found,
                           std::string& error) = 0;

  // Starts the background writer, once the store is open and seeded.
  void startStatistics(StatisticsWriter::Timing timing);
  // Stops the writer after its last attempt at what is queued. Each store calls this
  // first in its destructor: that last batch still needs the store's connections.
  void stopStatistics() { writer_.reset(); }

  // The filter of the store's digests, rebuilt when the generation moved; the generation
  // is compared at most once a second. nullptr with `error` on a database failure.
  std::shared_ptr<const DigestFilter> currentFilter(Connection& c, std::string& error);
  // Drops the filter after a change or a failure, so the next lookup builds it again.
  void forgetFilter();

  // The most recently returned idle connection that `usable` accepts; the ones passed
  // over on the way are closed. nullptr when none is left. Takes `mutex_`.
  template <class Usable>
  std::unique_ptr<Connection> takeIdle(Usable usable);

  std::mutex mutex_;  // guards idle_, and what a store keeps beside it
  std::vector<std::unique_ptr<Connection>> idle_;

 private:
  std::atomic<int> callTimeoutMs_{60000};
  std::mutex filterMutex_;
  std::shared_ptr<const DigestFilter> filter_;
  std::unique_ptr<StatisticsWriter> writer_;
};

template <class Connection>
bool DatabaseStore<Connection>::lookup(const std::vector<SignatureSection>& sections,
                                       std::vector<SectionMatch>& matches, std::string& error) {
  Borrowed c(*this, error);
  if (!c) return false;
  const std::shared_ptr<const DigestFilter> filter = currentFilter(*c, error);
  if (!filter) return false;
  return matchFiltered(*c, sections, *filter, matches, error);
}

template <class Connection>
bool DatabaseStore<Connection>::addSignatures(const std::string& name, const std::string& description,
                                              const std::vector<SignatureRow>& signatures, std::string& error) {
  if (!validSignatures(name, signatures, error)) return false;
  Borrowed c(*this, error);
  if (!c) return false;
  if (!beginWrite(*c, error)) return false;
  if (!finish(*c, insertSignatures(*c, name, description, signatures, error), error)) return false;
  forgetFilter();
  return true;
}

template <class Connection>
bool DatabaseStore<Connection>::removeSignatures(const std::string& name, DigestKind kind, const std::string& digest,
                                                 uint64_t& removed, std::string& error) {
  removed = 0;
  const std::string noSuchName = "no malware named \"" + name + "\"";
  if (!canHold(name)) {
    error = noSuchName;
    return false;
  }
  Borrowed c(*this, error);
  if (!c) return false;
  if (!beginWrite(*c, error)) return false;
  int64_t id = 0;
  if (!findMalwareId(*c, name, id, error)) return finish(*c, false, error);
  if (id == 0) {
    error = noSuchName;
    return finish(*c, false, error);
  }
  const bool deleted = digest.empty() ? deleteMalware(*c, id, removed, error)
                                      : deleteSignature(*c, id, kind, digest, removed, error);
  return finish(*c, deleted, error);
}

template <class Connection>
bool DatabaseStore<Connection>::listSignatures(const std::string& name,
                                               const std::function<void(const SignatureRow&)>& row,
                                               std::string& error) {
  if (!name.empty() && !canHold(name)) return true;  // no such name, so no rows
  Borrowed c(*this, error);
  if (!c) return false;
  return readSignatures(*c, name, row, error);
}

template <class Connection>
bool DatabaseStore<Connection>::findMalware(const std::string& name, MalwareInfo& info, std::string& error) {
  error.clear();
  if (!canHold(name)) return false;  // not found, as in any store
  {
    Borrowed c(*this, error);
    if (!c) return false;
    bool found = false;
    if (!readMalware(*c, name, info, found, error) || !found) return false;
    info.name = name;
  }
  info.signatures.clear();
  return listSignatures(name, [&](const SignatureRow& r) { info.signatures.push_back(r); }, error);
}

template <class Connection>
bool DatabaseStore<Connection>::recordLookup(const LookupSummary& summary, uint32_t matchCount, std::string&) {
  writer_->add(summary, matchCount);
  return true;
}

template <class Connection>
size_t DatabaseStore<Connection>::pendingStatistics() const {
  return writer_ ? writer_->pending() : 0;
}

template <class Connection>
bool DatabaseStore<Connection>::statistics(StoreStatistics& stats, std::string& error) {
  if (!writer_->flush(error)) return false;
  return readStatistics(stats, error);
}

template <class Connection>
void DatabaseStore<Connection>::startStatistics(StatisticsWriter::Timing timing) {
  writer_ = std::make_unique<StatisticsWriter>(
      [this](const std::vector<PendingLookup>& batch, std::string& e) { return writeBatch(batch, e); }, timing);
}

template <class Connection>
std::shared_ptr<const DigestFilter> DatabaseStore<Connection>::currentFilter(Connection& c, std::string& error) {
  std::shared_ptr<const DigestFilter> filter;
  {
    std::lock_guard<std::mutex> lock(filterMutex_);
    filter = filter_;
  }
  const int64_t now = steadyMilliseconds();
  if (filter && now - filter->checkedAtMs.load(std::memory_order_relaxed) < 1000) return filter;
  std::optional<int64_t> known;
  if (filter) known = filter->generation;
  int64_t generation = -1;
  std::vector<uint64_t> keys;
  if (!readDigestKeys(c, known, generation, keys, error)) return nullptr;
  if (filter && filter->generation == generation) {
    filter->checkedAtMs.store(now, std::memory_order_relaxed);
    return filter;
  }
  auto fresh = std::make_shared<DigestFilter>();
  fresh->generation = generation;
  fresh->checkedAtMs.store(now, std::memory_order_relaxed);
  fresh->build(keys);
  std::lock_guard<std::mutex> lock(filterMutex_);
  filter_ = fresh;
  return fresh;
}

template <class Connection>
void DatabaseStore<Connection>::forgetFilter() {
  std::lock_guard<std::mutex> lock(filterMutex_);
  filter_.reset();
}

template <class Connection>
template <class Usable>
std::unique_ptr<Connection> DatabaseStore<Connection>::takeIdle(Usable usable) {
  std::lock_guard<std::mutex> lock(mutex_);
  while (!idle_.empty()) {
    auto c = std::move(idle_.back());
    idle_.pop_back();
    if (usable(*c)) return c;
  }
  return nullptr;
}

}  // namespace vorunda::server
