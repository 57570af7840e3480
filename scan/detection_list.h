// The malware objects a scan found: one Detection per malware name, with every place
// it was found, in the order of the first hit. Trace hits come from the local checks,
// file hits from the lookup reply.
//
// Threads: only the scan thread appends (addTraceHit, addFileHit). The user-interface
// thread walks the list while it grows: an entry, and a location, is linked in only
// once it is complete (release store), and readers follow the links with acquire loads,
// so a reader never meets a half-built entry. Entries are never removed or moved while
// the list exists. The expanded flag of an entry belongs to the user-interface thread
// alone. The index by name that keeps a hit's look-up constant in time (so that a reply
// naming n files costs time in proportion to n) belongs to the scan thread alone;
// readers never touch it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "scan/scan_counters.h"

namespace vorunda {

enum class RiskLevel : uint32_t { None = 0, Low = 1, Medium = 2, High = 3 };
enum class DetectionSource : uint32_t { Trace = 1, File = 2 };

// One place where a malware object was found: a file path or the display text of a
// registry trace, at most kMaxItemText units.
class DetectionLocation {
 public:
  const std::u16string& text() const { return text_; }
  // The next location of the same detection, or null at the end.
  const DetectionLocation* next() const { return next_.load(std::memory_order_acquire); }

 private:
  friend class DetectionList;
  explicit DetectionLocation(std::u16string_view text) : text_(cutToItemText(text)) {}
  std::u16string text_;
  std::atomic<DetectionLocation*> next_{nullptr};
};

class Detection {
 public:
  const std::u16string& name() const { return name_; }
  RiskLevel risk() const { return risk_; }
  DetectionSource source() const { return source_; }
  // Decimal text naming this entry uniquely while its list exists; DetectionList::find
  // turns it back.
  const std::u16string& identifierText() const { return identifierText_; }

  // Number of locations linked so far (at least 1 once the entry is in the list).
  uint32_t locationCount() const { return locationCount_.load(std::memory_order_acquire); }
  const DetectionLocation* firstLocation() const { return firstLocation_; }
  // The next entry of the list, or null at the end.
  const Detection* next() const { return next_.load(std::memory_order_acquire); }
  Detection* next() { return next_.load(std::memory_order_acquire); }

  // Interface state, written and read on the user-interface thread only: whether the
  // results list shows every location.
  bool expanded = false;

  // Rows this entry takes in the results list with `locationCount` locations: its name
  // row and one row per location when expanded, its name row and one summary row when
  // collapsed. The one rule of rows per entry; the list's index counts with a location
  // count it read once, the plain form reads the current one.
  uint32_t listRows(uint32_t locationCount) const { return expanded ? 1 + locationCount : 2; }
  uint32_t listRows() const { return listRows(locationCount()); }

 private:
  friend class DetectionList;
  Detection() = default;
  std::u16string name_;
  RiskLevel risk_ = RiskLevel::None;
  DetectionSource source_ = DetectionSource::Trace;
  std::u16string identifierText_;
  uint32_t sequence_ = 0;
  std::atomic<uint32_t> locationCount_{0};
  DetectionLocation* firstLocation_ = nullptr;  // set before the entry is published
  DetectionLocation* lastLocation_ = nullptr;   // scan thread only
  std::atomic<Detection*> next_{nullptr};
};

class DetectionList {
 public:
  // Hits move `progress`'s counters and tell its observer.
  explicit DetectionList(ScanProgress& progress) : progress_(progress) {}
  ~DetectionList();
  DetectionList(const DetectionList&) = delete;
  DetectionList& operator=(const DetectionList&) = delete;

  // One present trace. A name already listed (A to Z folded) gains the location and
  // keeps its risk and source; otherwise a new trace entry with `risk` is appended.
  // Names and locations longer than kMaxItemText units are cut.
  void addTraceHit(std::u16string_view name, RiskLevel risk, std::u16string_view location);

  // One file the lookup reply names. A name already listed (trace entries included)
  // gains the location and keeps its risk and source; otherwise a new file entry is
  // appended with the risk its name implies (fileHitRisk).
  void addFileHit(std::u16string_view name, std::u16string_view location);

  // Rows the results list needs, the sum of every entry's listRows. User-interface thread.
  uint32_t rowCount() const;

  // Number of entries linked so far.
  uint32_t size() const { return size_.load(std::memory_order_acquire); }

  // Number of locations linked so far over all entries. It grows after the location's
  // entry shows it in locationCount, so a reader that reads this first and the counts
  // after never sees a count below what this total includes.
  uint32_t locationTotal() const { return locationTotal_.load(std::memory_order_acquire); }

  const Detection* first() const { return head_.load(std::memory_order_acquire); }
  Detection* first() { return head_.load(std::memory_order_acquire); }

  // The entry whose identifier text is `identifier`, or null for any other text.
  Detection* find(std::u16string_view identifier);

 private:
  // `key` is the name with A to Z folded to lower case (asciiLowered).
  Detection* findByName(const std::u16string& key);
  // One hit of `name` (already cut to the list's item text) at `location`, counted: one
  // more location of the entry of that name, or a new entry with `risk`. True when new.
  bool addHit(std::u16string_view name, RiskLevel risk, DetectionSource source, std::u16string_view location);
  void appendLocation(Detection& entry, std::u16string_view location);
  Detection* appendEntry(std::u16string key, std::u16string_view name, RiskLevel risk,
                         DetectionSource source, std::u16string_view location);

  ScanProgress& progress_;
  std::atomic<Detection*> head_{nullptr};
  Detection* tail_ = nullptr;  // scan thread only
  // Every entry by its name with A to Z folded to lower case; scan thread only.
  std::unordered_map<std::u16string, Detection*> byName_;
  std::atomic<uint32_t> size_{0};
  std::atomic<uint32_t> locationTotal_{0};
};

// The risk of a file hit by its name: low for "heuristic.hiddenmodule", medium for names
// beginning with "riskware.", high otherwise (A to Z folded in both tests).
RiskLevel fileHitRisk(std::u16string_view name);

}  // namespace vorunda
