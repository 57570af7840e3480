// The results list's current detection under the keys, and the scroll that shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/detection_list.h"
#include "scan/scan_counters.h"
#include "ui/list_keys.h"
#include "utils/text.h"

namespace vorunda {
namespace {

// Five detections, A to E, in blocks of rows 0-1, 2-5 (B open with three locations), 6-7,
// 8-9 and 10-11.
struct FiveBlocks {
  ScanProgress progress;
  DetectionList list{progress};
  ListRowIndex index;
  FiveBlocks() {
    add(u"A", 1);
    add(u"B", 3);
    add(u"C", 1);
    add(u"D", 2);
    add(u"E", 1);
    Detection* d = list.first();
    d->next()->expanded = true;
    index.reset(&list);
    index.refresh([](const std::u16string& text) { return int32_t(text.size()); });
  }
  void add(const std::u16string& name, int locations) {
    for (int k = 0; k < locations; ++k)
      list.addTraceHit(name, RiskLevel::Medium, u"C:\\" + name + std::u16string(1, char16_t(u'0' + k)));
  }
};

TEST(ListKeys, MovesTheCurrentDetection) {
  FiveBlocks f;
  ASSERT_EQ(f.index.size(), 5u);
  ASSERT_EQ(f.index.rowCount(), 12u);
  ASSERT_EQ(f.index.firstRow(2), 6u);
  using M = ListMove;
  struct Case {
    size_t current;
    M move;
    int32_t page;
    size_t expected;
  } cases[] = {
      {0, M::Up, 5, 0},        {2, M::Up, 5, 1},       {1, M::Down, 5, 2},
      {4, M::Down, 5, 4},      {3, M::First, 5, 0},    {0, M::Last, 5, 4},
      // Page Down: the block a page of rows below the name row.
      {0, M::PageDown, 5, 1},  // row 5 is B's last row
      {2, M::PageDown, 5, 4},  // row 11
      {3, M::PageDown, 5, 4},  // row 13 is past the end: the last
      {4, M::PageDown, 5, 4},
      {0, M::PageDown, 1, 1},  // row 1 is still A's: one detection on all the same
      // Page Up.
      {4, M::PageUp, 5, 1},    // row 5
      {2, M::PageUp, 5, 0},    // row 1
      {1, M::PageUp, 5, 0},    // above row 0: the first
      {0, M::PageUp, 5, 0},
      {3, M::PageUp, 1, 2},    // row 7 is C's: one detection back
      // A current position past the list counts as the last.
      {9, M::Up, 5, 3},
      {9, M::Down, 5, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(movedDetection(f.index, c.current, c.move, c.page), c.expected)
        << "from " << c.current << " move " << int(c.move) << " page " << c.page;
}

TEST(ListKeys, AnEmptyListHasOnlyTheFirst) {
  ScanProgress progress;
  DetectionList list{progress};
  ListRowIndex index;
  index.reset(&list);
  index.refresh([](const std::u16string&) { return 0; });
  for (ListMove move : {ListMove::Up, ListMove::Down, ListMove::PageUp, ListMove::PageDown,
                        ListMove::First, ListMove::Last})
    EXPECT_EQ(movedDetection(index, 0, move, 5), 0u);
  EXPECT_EQ(positionShowing(index, 0, 3, 5), 3) << "no detection to show: the position stays";
}

TEST(ListKeys, ScrollsTheCurrentDetectionIntoSight) {
  FiveBlocks f;
  struct Case {
    const char* what;
    size_t entry;
    int32_t position;
    int32_t page;
    int32_t expected;
  } cases[] = {
      {"in sight: no scroll", 0, 0, 5, 0},
      {"in sight at the bottom", 2, 3, 5, 3},
      {"below: its last row comes to the bottom", 2, 0, 5, 3},
      {"the last below", 4, 0, 5, 7},
      {"above: its name row comes to the top", 0, 5, 5, 0},
      {"partly above", 1, 3, 5, 2},
      {"taller than the page, below: its name row at the top", 1, 0, 3, 2},
      {"taller than the page, its name row at the top already", 1, 2, 3, 2},
      {"a position past the last page is pulled back", 4, 9, 5, 7},
      {"no such detection: unchanged", 7, 4, 5, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(positionShowing(f.index, c.entry, c.position, c.page), c.expected) << c.what;
}

}  // namespace
}  // namespace vorunda
