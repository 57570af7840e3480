// The results list's keyboard decisions, apart from the window: which detection becomes
// the current one after a key, and the scroll position that brings it into sight.
// Portable; the list's window feeds it the row index as of its last paint.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/list_row_index.h"

namespace vorunda {

enum class ListMove { Up, Down, PageUp, PageDown, First, Last };

// The detection (its position in `index`) that is current after `move` from `current`
// with `pageRows` whole rows in sight: Up and Down one detection, never past the ends;
// Page Up and Page Down to the detection a page of rows above or below the current one's
// name row (at least one detection on, unless at the end); First and Last the ends. A
// current position past the list counts as the last detection; an empty list gives 0.
size_t movedDetection(const ListRowIndex& index, size_t current, ListMove move, int32_t pageRows);

// The first row in sight that shows detection `entry` of `index`, starting from `position`
// with `pageRows` whole rows in sight: unchanged when the detection's rows are all in
// sight; otherwise the least scroll that shows them all, or, for a detection taller than
// the page, its name row at the top. No position past the last page.
int32_t positionShowing(const ListRowIndex& index, size_t entry, int32_t position, int32_t pageRows);

}  // namespace vorunda
