// Where each detection's block of rows starts in the results list, and how wide the
// widest location line of the open blocks is, kept up to date as the list grows and
// blocks open and close. A paint finds the first block in sight by a binary search and
// draws only the blocks in sight; nothing walks the whole list unless rows changed.
// Portable; user-interface thread only (the scan thread may append meanwhile).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scan/detection_list.h"

namespace vorunda {

class ListRowIndex {
 public:
  // The width in pixels of a location line as the list draws it.
  using MeasureLine = std::function<int32_t(const std::u16string& text)>;

  // Starts over for `list` (null: no list). Nothing is read until the next refresh.
  void reset(DetectionList* list);

  // A block was opened or closed (an expanded flag changed): the next refresh counts
  // every block's rows again.
  void markExpandedChanged() { recount_ = true; }

  // Brings the index up to date with the list: the entries linked since the last
  // refresh are appended; every block is counted again when a block was opened or
  // closed, or when an open block may have gained locations (the list's location total
  // grew by more than the new entries account for). Lines of open blocks not measured
  // yet are measured with `measure`, each line once for the index's life. Returns true
  // when the rows or the widest line may have changed.
  bool refresh(const MeasureLine& measure);

  // Entries indexed, and rows they take, as of the last refresh.
  size_t size() const { return entries_.size(); }
  uint32_t rowCount() const { return rowCount_; }

  Detection& entry(size_t index) const { return *entries_[index]; }
  // The block's first row (its name row) and its number of rows. An open block's
  // location lines are its rows after the name row: the locations linked later wait
  // for the next refresh.
  uint32_t firstRow(size_t index) const { return firstRows_[index]; }
  uint32_t rows(size_t index) const;

  // The entry whose block holds list row `row`, or size() when no block does (an empty
  // list, or a row past the last one).
  size_t blockAt(uint32_t row) const;

  // The widest location line of the open blocks in pixels, or -1 when no block is open.
  int32_t widestLine() const { return widestLine_; }

 private:
  // What is known of one entry's location lines: how many were measured, the widest.
  struct LineWidths {
    uint32_t measured = 0;
    int32_t widest = 0;
  };

  uint32_t rowsOf(size_t index, uint32_t locationCount);
  void recountAll(const MeasureLine& measure);
  void measureLines(size_t index, uint32_t locationCount, const MeasureLine& measure);

  DetectionList* list_ = nullptr;
  std::vector<Detection*> entries_;
  std::vector<uint32_t> firstRows_;
  std::vector<LineWidths> widths_;
  uint32_t rowCount_ = 0;
  uint32_t knownLocations_ = 0;  // the list's location total at the last refresh
  size_t openBlocks_ = 0;
  int32_t widestLine_ = -1;
  bool recount_ = false;
};

}  // namespace vorunda
