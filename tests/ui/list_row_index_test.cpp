// The results list's row index: where each block starts, which block holds a row, and
// the widest open line, as the list grows under it and blocks open and close.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "utils/text.h"
#include "scan/detection_list.h"
#include "scan/scan_counters.h"
#include "ui/list_row_index.h"

namespace vorunda {
namespace {

// Lines measure 10 pixels per unit; every measured text is counted.
struct Ruler {
  std::map<std::u16string, int> measured;
  ListRowIndex::MeasureLine measure() {
    return [this](const std::u16string& text) {
      ++measured[text];
      return int32_t(text.size()) * 10;
    };
  }
  int total() const {
    int n = 0;
    for (const auto& m : measured) n += m.second;
    return n;
  }
};

struct Planted {
  const char* name;
  std::vector<const char16_t*> locations;
  bool expanded;
};

struct PlantedList {
  ScanProgress progress;
  DetectionList list{progress};
  void add(const Planted& p) {
    for (const char16_t* location : p.locations) list.addTraceHit(fromUtf8(p.name), RiskLevel::High, location);
    Detection* last = list.first();
    while (last->next()) last = last->next();
    last->expanded = p.expanded;
  }
  Detection* entry(size_t index) {
    Detection* d = list.first();
    while (index-- > 0) d = d->next();
    return d;
  }
};

std::vector<uint32_t> firstRows(const ListRowIndex& index) {
  std::vector<uint32_t> rows;
  for (size_t k = 0; k < index.size(); ++k) rows.push_back(index.firstRow(k));
  return rows;
}

// Block starts, row counts, which block holds each row, and the widest open line.
TEST(ListRowIndex, BlocksOfAPlantedList) {
  struct Case {
    std::vector<Planted> planted;
    std::vector<uint32_t> firstRows;
    uint32_t rowCount;
    std::vector<size_t> blockOfRow;  // for rows 0 .. rowCount (the last: past the end)
    int32_t widestLine;
  } cases[] = {
      {{}, {}, 0, {0}, -1},
      {{{"One", {u"C:\\a"}, false}}, {0}, 2, {0, 0, 1}, -1},
      {{{"One", {u"C:\\a"}, true}}, {0}, 2, {0, 0, 1}, 40},
      {{{"A", {u"C:\\1", u"C:\\22", u"C:\\333"}, true},
        {"B", {u"C:\\b"}, false},
        {"C", {u"C:\\c1", u"C:\\c2", u"C:\\c3", u"C:\\c4"}, false},
        {"D", {u"C:\\d1", u"C:\\longest"}, true}},
       {0, 4, 6, 8},
       11,
       {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 3, 4},
       100},
  };
  for (const Case& c : cases) {
    PlantedList p;
    for (const Planted& planted : c.planted) p.add(planted);
    ListRowIndex index;
    index.reset(&p.list);
    Ruler ruler;
    EXPECT_EQ(index.refresh(ruler.measure()), !c.planted.empty());
    EXPECT_EQ(firstRows(index), c.firstRows);
    EXPECT_EQ(index.rowCount(), c.rowCount);
    EXPECT_EQ(index.rowCount(), p.list.rowCount());
    for (uint32_t row = 0; row < c.blockOfRow.size(); ++row)
      EXPECT_EQ(index.blockAt(row), c.blockOfRow[row]) << "row " << row << " of " << c.rowCount;
    EXPECT_EQ(index.blockAt(UINT32_MAX), index.size());
    EXPECT_EQ(index.widestLine(), c.widestLine);
    uint32_t sum = 0;
    for (size_t k = 0; k < index.size(); ++k) sum += index.rows(k);
    EXPECT_EQ(sum, c.rowCount);
  }
}

// The list grows and blocks open and close after the first refresh: each step shows in
// the index at the next refresh, as a fresh count of the list would give it.
TEST(ListRowIndex, FollowsTheListAndTheOpenBlocks) {
  PlantedList p;
  p.add({"A", {u"C:\\a1", u"C:\\a2"}, false});
  p.add({"B", {u"C:\\b1"}, true});
  ListRowIndex index;
  index.reset(&p.list);
  Ruler ruler;
  ASSERT_TRUE(index.refresh(ruler.measure()));
  ASSERT_EQ(firstRows(index), (std::vector<uint32_t>{0, 2}));
  EXPECT_FALSE(index.refresh(ruler.measure())) << "nothing changed";

  struct Step {
    const char* what;
    void (*change)(PlantedList&, ListRowIndex&);
    std::vector<uint32_t> firstRows;
    uint32_t rowCount;
    int32_t widestLine;
  } steps[] = {
      {"a new detection is appended",
       [](PlantedList& l, ListRowIndex&) { l.add({"C", {u"C:\\c1"}, false}); }, {0, 2, 4}, 6, 50},
      {"a closed block gains a location: its rows stay",
       [](PlantedList& l, ListRowIndex&) { l.list.addTraceHit(u"A", RiskLevel::High, u"C:\\a3"); }, {0, 2, 4}, 6, 50},
      {"an open block gains a longer location: rows below move, the widest line grows",
       [](PlantedList& l, ListRowIndex&) { l.list.addTraceHit(u"B", RiskLevel::High, u"C:\\b2-longer"); },
       {0, 2, 5}, 7, 120},
      {"both at once: an open block grows while a new detection comes",
       [](PlantedList& l, ListRowIndex&) {
         l.list.addTraceHit(u"B", RiskLevel::High, u"C:\\b3");
         l.add({"D", {u"C:\\d1", u"C:\\d2"}, false});
       },
       {0, 2, 6, 8}, 10, 120},
      {"a block opens",
       [](PlantedList& l, ListRowIndex& i) {
         l.entry(0)->expanded = true;
         i.markExpandedChanged();
       },
       {0, 4, 8, 10}, 12, 120},
      {"the block with the widest line closes: the next widest counts",
       [](PlantedList& l, ListRowIndex& i) {
         l.entry(1)->expanded = false;
         i.markExpandedChanged();
       },
       {0, 4, 6, 8}, 10, 50},
      {"every block closes: no line is shown",
       [](PlantedList& l, ListRowIndex& i) {
         l.entry(0)->expanded = false;
         i.markExpandedChanged();
       },
       {0, 2, 4, 6}, 8, -1},
  };
  for (const Step& step : steps) {
    step.change(p, index);
    EXPECT_TRUE(index.refresh(ruler.measure())) << step.what;
    EXPECT_EQ(firstRows(index), step.firstRows) << step.what;
    EXPECT_EQ(index.rowCount(), step.rowCount) << step.what;
    EXPECT_EQ(index.rowCount(), p.list.rowCount()) << step.what;
    EXPECT_EQ(index.widestLine(), step.widestLine) << step.what;
  }
  // Each line was measured once, however often its block opened and closed.
  for (const auto& m : ruler.measured) EXPECT_EQ(m.second, 1) << toUtf8(m.first);
  p.entry(1)->expanded = true;
  index.markExpandedChanged();
  index.refresh(ruler.measure());
  EXPECT_EQ(index.widestLine(), 120);
  for (const auto& m : ruler.measured) EXPECT_EQ(m.second, 1) << toUtf8(m.first);
}

// A long list: the blocks found for rows near its end are the last detections, and a
// refresh with nothing new measures nothing.
TEST(ListRowIndex, LongListFindsItsLastBlocks) {
  PlantedList p;
  constexpr int kDetections = 3000;
  for (int k = 0; k < kDetections; ++k) {
    const std::u16string name = decimalText(k) + u".Sample";
    p.list.addTraceHit(name, RiskLevel::High, u"C:\\x");
    if (k % 3 == 0) p.list.addTraceHit(name, RiskLevel::High, u"C:\\y");
  }
  int k = 0;
  for (Detection* d = p.list.first(); d; d = d->next(), ++k) d->expanded = k % 3 == 0;  // 3 rows, else 2
  ListRowIndex index;
  index.reset(&p.list);
  Ruler ruler;
  index.refresh(ruler.measure());
  const int measuredOnce = ruler.total();
  EXPECT_EQ(measuredOnce, 2 * kDetections / 3);
  EXPECT_EQ(index.rowCount(), uint32_t(kDetections / 3 * 7));
  EXPECT_EQ(index.blockAt(index.rowCount() - 1), size_t(kDetections - 1));
  EXPECT_EQ(index.entry(index.blockAt(index.rowCount() - 1)).name(), decimalText(kDetections - 1) + u".Sample");
  // Row 7n is the name row of detection 3n; 7n + 3 that of 3n + 1, 7n + 5 of 3n + 2.
  for (uint32_t n : {0u, 1u, 500u, 999u}) {
    EXPECT_EQ(index.blockAt(7 * n), 3 * n);
    EXPECT_EQ(index.blockAt(7 * n + 2), 3 * n);
    EXPECT_EQ(index.blockAt(7 * n + 3), 3 * n + 1);
    EXPECT_EQ(index.blockAt(7 * n + 6), 3 * n + 2);
  }
  EXPECT_FALSE(index.refresh(ruler.measure()));
  EXPECT_EQ(ruler.total(), measuredOnce);
}

TEST(ListRowIndex, NoListAndAResetList) {
  ListRowIndex index;
  Ruler ruler;
  EXPECT_FALSE(index.refresh(ruler.measure()));
  EXPECT_EQ(index.rowCount(), 0u);
  EXPECT_EQ(index.blockAt(0), 0u);
  PlantedList p;
  p.add({"A", {u"C:\\a"}, true});
  index.reset(&p.list);
  index.refresh(ruler.measure());
  ASSERT_EQ(index.rowCount(), 2u);
  index.reset(nullptr);
  EXPECT_EQ(index.rowCount(), 0u);
  EXPECT_EQ(index.size(), 0u);
  EXPECT_EQ(index.widestLine(), -1);
}

}  // namespace
}  // namespace vorunda
