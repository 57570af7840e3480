// The results list's index of block start rows; see list_row_index.h.
#include "ui/list_row_index.h"

#include <algorithm>

namespace vorunda {

void ListRowIndex::reset(DetectionList* list) {
  *this = ListRowIndex();
  list_ = list;
}

uint32_t ListRowIndex::rows(size_t index) const {
  const uint32_t end = index + 1 < firstRows_.size() ? firstRows_[index + 1] : rowCount_;
  return end - firstRows_[index];
}

size_t ListRowIndex::blockAt(uint32_t row) const {
  if (row >= rowCount_) return entries_.size();
  // The last block whose first row is at most `row`; the first block starts at row 0.
  const auto after = std::upper_bound(firstRows_.begin(), firstRows_.end(), row);
  return size_t(after - firstRows_.begin()) - 1;
}

void ListRowIndex::measureLines(size_t index, uint32_t locationCount, const MeasureLine& measure) {
  LineWidths& widths = widths_[index];
  if (widths.measured >= locationCount) return;
  // Locations are only appended, so the measured ones are the first `measured`.
  const DetectionLocation* line = entries_[index]->firstLocation();
  for (uint32_t k = 0; line && k < widths.measured; ++k) line = line->next();
  for (; line && widths.measured < locationCount; line = line->next(), ++widths.measured)
    widths.widest = std::max(widths.widest, measure(line->text()));
}

// The rows of entry `index` with `locationCount` locations; an open block's lines are
// measured on the way and count towards the widest line.
uint32_t ListRowIndex::rowsOf(size_t index, uint32_t locationCount) {
  const Detection& entry = *entries_[index];
  if (entry.expanded) {
    ++openBlocks_;
    widestLine_ = std::max(widestLine_, widths_[index].widest);
  }
  return entry.listRows(locationCount);
}

void ListRowIndex::recountAll(const MeasureLine& measure) {
  rowCount_ = 0;
  openBlocks_ = 0;
  widestLine_ = -1;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const uint32_t count = entries_[i]->locationCount();
    if (entries_[i]->expanded) measureLines(i, count, measure);
    firstRows_[i] = rowCount_;
    rowCount_ += rowsOf(i, count);
  }
}

bool ListRowIndex::refresh(const MeasureLine& measure) {
  if (!list_) return false;
  // The total first: every location it counts shows in the counts read after it.
  const uint32_t total = list_->locationTotal();
  uint32_t newLocations = 0;
  bool changed = false;
  Detection* next = entries_.empty() ? list_->first() : entries_.back()->next();
  for (; next; next = next->next()) {
    const size_t i = entries_.size();
    entries_.push_back(next);
    firstRows_.push_back(rowCount_);
    widths_.emplace_back();
    const uint32_t count = next->locationCount();
    newLocations += count;
    if (next->expanded) measureLines(i, count, measure);
    rowCount_ += rowsOf(i, count);
    changed = true;
  }
  // Locations that the new entries do not account for went to older entries; they move
  // rows only when they went to an open block, which only a full count can tell.
  const bool olderEntriesGrew = total - knownLocations_ != newLocations;
  knownLocations_ = total;
  if (recount_ || (olderEntriesGrew && openBlocks_ > 0)) {
    recount_ = false;
    recountAll(measure);
    changed = true;
  }
  return changed;
}

}  // namespace vorunda
