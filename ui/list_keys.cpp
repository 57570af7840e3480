// The results list's keyboard moves.
#include "ui/list_keys.h"

#include <algorithm>

namespace vorunda {

size_t movedDetection(const ListRowIndex& index, size_t current, ListMove move, int32_t pageRows) {
  const size_t count = index.size();
  // Returning here keeps `count - 1` from wrapping round on an empty list.
  if (count == 0) return 0;
  const size_t last = count - 1;
  current = std::min(current, last);
  const uint32_t page = uint32_t(std::max(1, pageRows));
  switch (move) {
    case ListMove::Up: return current > 0 ? current - 1 : 0;
    case ListMove::Down: return std::min(current + 1, last);
    case ListMove::First: return 0;
    case ListMove::Last: return last;
    case ListMove::PageDown: {
      // E.g. current's name row 10 and a page of 5: the detection holding row 15; the max below
      // moves at least one detection.
      const uint32_t target = index.firstRow(current) + page;
      const size_t moved = target >= index.rowCount() ? last : index.blockAt(target);
      return std::min(std::max(moved, current + 1), last);
    }
    case ListMove::PageUp: {
      const uint32_t first = index.firstRow(current);
      // The min keeps Page Up at least one detection above current, even when row `first - page`
      // lies in the current block.
      const size_t moved = index.blockAt(first > page ? first - page : 0);
      return current > 0 ? std::min(moved, current - 1) : 0;
    }
  }
  return current;
}

int32_t positionShowing(const ListRowIndex& index, size_t entry, int32_t position, int32_t pageRows) {
  if (entry >= index.size()) return position;
  const int32_t page = std::max(1, pageRows);
  const int32_t first = int32_t(index.firstRow(entry));
  const int32_t rows = int32_t(index.rows(entry));
  if (first < position)
    position = first;
  else if (first + rows > position + page)
    position = rows <= page ? first + rows - page : first;
  // Fewer rows than a page give lastPage 0, so the list stays at its top.
  const int32_t lastPage = std::max(0, int32_t(index.rowCount()) - page);
  return std::clamp(position, 0, lastPage);
}

}  // namespace vorunda
