// The detection list: append-only, published entry by entry for a concurrent reader.
#include "scan/detection_list.h"

#include "utils/text.h"

namespace vorunda {

DetectionList::~DetectionList() {
  Detection* entry = head_.load(std::memory_order_acquire);
  while (entry) {
    DetectionLocation* location = entry->firstLocation_;
    while (location) {
      DetectionLocation* nextLocation = location->next_.load(std::memory_order_relaxed);
      delete location;
      location = nextLocation;
    }
    Detection* nextEntry = entry->next_.load(std::memory_order_relaxed);
    delete entry;
    entry = nextEntry;
  }
}

Detection* DetectionList::findByName(const std::u16string& key) {
  auto known = byName_.find(key);
  return known == byName_.end() ? nullptr : known->second;
}

void DetectionList::appendLocation(Detection& entry, std::u16string_view location) {
  auto* added = new DetectionLocation(location);
  // The location is complete before the release store makes it reachable.
  entry.lastLocation_->next_.store(added, std::memory_order_release);
  entry.lastLocation_ = added;
  entry.locationCount_.fetch_add(1, std::memory_order_acq_rel);
  locationTotal_.fetch_add(1, std::memory_order_acq_rel);
}

Detection* DetectionList::appendEntry(std::u16string key, std::u16string_view name, RiskLevel risk,
                                      DetectionSource source, std::u16string_view location) {
  auto* entry = new Detection();
  entry->name_ = cutToItemText(name);
  entry->risk_ = risk;
  entry->source_ = source;
  // A sequence number, not the entry's address: unique within the list, the same on
  // every platform and word size, and cheap to turn back (see find). It starts at 1 so
  // that "0", which an empty or unreadable window text converts to, names nothing.
  entry->sequence_ = size_.load(std::memory_order_relaxed) + 1;
  entry->identifierText_ = decimalText(entry->sequence_);
  entry->firstLocation_ = entry->lastLocation_ = new DetectionLocation(location);
  entry->locationCount_.store(1, std::memory_order_relaxed);
  // Publish the finished entry.
  if (tail_)
    tail_->next_.store(entry, std::memory_order_release);
  else
    head_.store(entry, std::memory_order_release);
  tail_ = entry;
  byName_.emplace(std::move(key), entry);
  size_.fetch_add(1, std::memory_order_acq_rel);
  locationTotal_.fetch_add(1, std::memory_order_acq_rel);
  return entry;
}

bool DetectionList::addHit(std::u16string_view name, RiskLevel risk, DetectionSource source,
                           std::u16string_view location) {
  ScanCounters& c = progress_.counters;
  c.objectsDetected.fetch_add(1, std::memory_order_acq_rel);
  std::u16string key = asciiLowered(name);
  if (Detection* known = findByName(key)) {
    appendLocation(*known, location);
    return false;
  }
  appendEntry(std::move(key), name, risk, source, location);
  c.detectionCount.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

void DetectionList::addTraceHit(std::u16string_view name, RiskLevel risk,
                                std::u16string_view location) {
  if (addHit(cutToItemText(name), risk, DetectionSource::Trace, location))
    progress_.counters.traceDetectionCount.fetch_add(1, std::memory_order_acq_rel);
  progress_.notify(kDetectionsPanelView | kDetectionListView);
}

void DetectionList::addFileHit(std::u16string_view name, std::u16string_view location) {
  name = cutToItemText(name);
  addHit(name, fileHitRisk(name), DetectionSource::File, location);
  progress_.counters.fileHitCount.fetch_add(1, std::memory_order_acq_rel);
  progress_.notify(kDetectionsPanelView | kDetectionListView);
}

uint32_t DetectionList::rowCount() const {
  uint32_t rows = 0;
  for (const Detection* entry = first(); entry; entry = entry->next())
    rows += entry->listRows();
  return rows;
}

Detection* DetectionList::find(std::u16string_view identifier) {
  // Only the canonical decimal form names an entry: digits, no sign, no leading zero.
  if (identifier.empty() || identifier.size() > 10 || identifier[0] == u'0') return nullptr;
  uint64_t sequence = 0;
  for (char16_t c : identifier) {
    if (c < u'0' || c > u'9') return nullptr;
    sequence = sequence * 10 + (c - u'0');
  }
  if (sequence > size()) return nullptr;
  for (Detection* entry = first(); entry; entry = entry->next_.load(std::memory_order_acquire))
    if (entry->sequence_ == sequence) return entry;
  return nullptr;
}

RiskLevel fileHitRisk(std::u16string_view name) {
  std::u16string lowered = asciiLowered(name);
  if (lowered == u"heuristic.hiddenmodule") return RiskLevel::Low;
  if (lowered.size() >= 9 && lowered.compare(0, 9, u"riskware.") == 0) return RiskLevel::Medium;
  return RiskLevel::High;
}

}  // namespace vorunda
