// The results list's portable decisions: rows and block layout, the view state at paint
// start and end, both scroll tables, the wheel, detail texts and encyclopedia addresses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utils/text.h"
#include "scan/detection_list.h"
#include "scan/scan_counters.h"
#include "ui/list_view_model.h"
#include "utils/placeholders.h"
#include "ui/english_list_words.h"

namespace vorunda {
namespace {

std::u16string u(const char* utf8) { return fromUtf8(utf8); }

// A list of detections: {name, locations, expanded}; trace hits throughout.
struct Planted {
  const char* name;
  int locations;
  bool expanded;
};

struct PlantedList {
  ScanProgress progress;
  DetectionList list{progress};
  explicit PlantedList(const std::vector<Planted>& planted) {
    for (const Planted& p : planted)
      for (int k = 0; k < p.locations; ++k)
        list.addTraceHit(u(p.name), RiskLevel::Medium, u"C:\\place\\" + decimalText(k));
    const Planted* p = planted.data();
    for (Detection* d = list.first(); d; d = d->next(), ++p) d->expanded = p->expanded;
  }
};

// A list of 720 x 180, as the shipped skin places it: client 718 x 159, nine whole rows.
ListViewState shippedState() { return initialListViewState(720, 180); }

TEST(ListViewModel, InitialStateOfTheShippedSize) {
  const ListViewState s = shippedState();
  EXPECT_EQ(s.clientWidth, 718);
  EXPECT_EQ(s.clientHeight, 159);
  EXPECT_EQ(s.dividerX, 359);
  EXPECT_EQ(s.vertical.page, 9);
  EXPECT_EQ(s.horizontal.page, 718);
  EXPECT_EQ(s.vertical.maximum, 0);
  EXPECT_EQ(s.vertical.position, 0);
  EXPECT_EQ(s.horizontal.position, 0);
  EXPECT_EQ(s.wheelAccumulator, 0);
  EXPECT_FALSE(s.dragging);
  EXPECT_FALSE(s.vertical.barShown);
  EXPECT_FALSE(s.horizontal.barShown);
  // An odd client width rounds the divider down.
  EXPECT_EQ(initialListViewState(101, 60).dividerX, 49);
}

// Rows per detection and the list's row count together: the list's index adds each
// entry's listRows, so the sum must be rowCount.
TEST(ListViewModel, RowsPerDetectionCollapsedAndExpanded) {
  struct Case {
    std::vector<Planted> planted;
    std::vector<uint32_t> rows;
    uint32_t rowCount;
    int32_t verticalMaximum;
  } cases[] = {
      {{}, {}, 0, 0},
      {{{"One", 1, false}}, {2}, 2, 1},
      {{{"One", 1, true}}, {2}, 2, 1},
      {{{"Five", 5, false}}, {2}, 2, 1},
      {{{"Five", 5, true}}, {6}, 6, 5},
      {{{"A", 3, true}, {"B", 1, false}, {"C", 4, false}, {"D", 2, true}}, {4, 2, 2, 3}, 11, 10},
  };
  for (const Case& c : cases) {
    PlantedList p(c.planted);
    std::vector<uint32_t> rows;
    uint32_t sum = 0;
    for (const Detection* d = p.list.first(); d; d = d->next()) {
      rows.push_back(d->listRows());
      sum += rows.back();
    }
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(p.list.rowCount(), c.rowCount);
    EXPECT_EQ(sum, c.rowCount);
    EXPECT_EQ(verticalMaximumFor(c.rowCount), c.verticalMaximum);
  }
}

// Where every piece of a block goes, for scroll positions that move it up and sideways.
// The name is drawn in its column (x 4 to the divider less 4) and the clickable link is
// the part of the column the name covers.
TEST(ListViewModel, BlockLayoutFollowsTheScrollPosition) {
  struct Case {
    uint32_t firstRow, rows;
    int32_t verticalPosition, horizontalPosition, dividerX, nameWidth;
    ListRect gradient, nameColumn, link;
    bool nameClipped;
    ListRect detail;
    ListPoint plusMinus;
    int32_t firstLineTop;
  } cases[] = {
      // The first block, nothing scrolled: the gradient reaches one row below the block.
      {0, 2, 0, 0, 359, 100, {0, 0, 718, 48}, {4, 0, 355, 16}, {4, 0, 104, 16}, false, {363, 0, 718, 16}, {10, 20}, 16},
      // An expanded block of 6 rows starting at row 2.
      {2, 6, 0, 0, 359, 50, {0, 32, 718, 144}, {4, 32, 355, 48}, {4, 32, 54, 48}, false, {363, 32, 718, 48}, {10, 52}, 48},
      // Scrolled down 3 rows: everything moves up 48 pixels, the first block off the top.
      {0, 2, 3, 0, 359, 100, {0, -48, 718, 0}, {4, -48, 355, -32}, {4, -48, 104, -32}, false, {363, -48, 718, -32}, {10, -28}, -32},
      // Scrolled sideways by 12: only the plus/minus box follows; name and detail stay.
      {4, 2, 1, 12, 359, 70, {0, 48, 718, 96}, {4, 48, 355, 64}, {4, 48, 74, 64}, false, {363, 48, 718, 64}, {-2, 68}, 64},
      // A dragged divider moves the detail text and the end of the name column.
      {0, 2, 0, 0, 200, 100, {0, 0, 718, 48}, {4, 0, 196, 16}, {4, 0, 104, 16}, false, {204, 0, 718, 16}, {10, 20}, 16},
      // A name exactly as wide as its column is whole; one pixel more and it is cut.
      {0, 2, 0, 0, 359, 351, {0, 0, 718, 48}, {4, 0, 355, 16}, {4, 0, 355, 16}, false, {363, 0, 718, 16}, {10, 20}, 16},
      {0, 2, 0, 0, 359, 352, {0, 0, 718, 48}, {4, 0, 355, 16}, {4, 0, 355, 16}, true, {363, 0, 718, 16}, {10, 20}, 16},
      // A long name under a divider moved left: cut at the divider, never reaching the
      // detail text; a divider at the far left leaves the name no room at all.
      {0, 2, 0, 0, 200, 600, {0, 0, 718, 48}, {4, 0, 196, 16}, {4, 0, 196, 16}, true, {204, 0, 718, 16}, {10, 20}, 16},
      {0, 2, 0, 0, 1, 60, {0, 0, 718, 48}, {4, 0, 4, 16}, {4, 0, 4, 16}, true, {5, 0, 718, 16}, {10, 20}, 16},
  };
  for (const Case& c : cases) {
    ListViewState s = shippedState();
    s.vertical.position = c.verticalPosition;
    s.horizontal.position = c.horizontalPosition;
    s.dividerX = c.dividerX;
    const BlockLayout b = layoutBlock(s, c.firstRow, c.rows, c.nameWidth);
    const std::string where = "row " + std::to_string(c.firstRow) + " v " +
                              std::to_string(c.verticalPosition) + " h " +
                              std::to_string(c.horizontalPosition) + " divider " +
                              std::to_string(c.dividerX) + " name " + std::to_string(c.nameWidth);
    EXPECT_EQ(b.gradient, c.gradient) << where;
    EXPECT_EQ(b.nameColumn, c.nameColumn) << where;
    EXPECT_EQ(b.link, c.link) << where;
    EXPECT_EQ(b.nameClipped, c.nameClipped) << where;
    EXPECT_EQ(b.detail, c.detail) << where;
    EXPECT_EQ(b.plusMinus, c.plusMinus) << where;
    EXPECT_EQ(b.firstLineTop, c.firstLineTop) << where;
  }
}

TEST(ListViewModel, LocationLinesFollowTheHorizontalScroll) {
  ListViewState s = shippedState();
  EXPECT_EQ(locationIconAt(s, 32), (ListPoint{28, 36}));
  EXPECT_EQ(locationTextRect(s, 32), (ListRect{46, 32, 718, 48}));
  EXPECT_EQ(viewDetailsRect(s, 32), (ListRect{28, 32, 672, 48}));
  s.horizontal.position = 40;
  EXPECT_EQ(locationIconAt(s, 32), (ListPoint{-12, 36}));
  EXPECT_EQ(locationTextRect(s, 32), (ListRect{6, 32, 678, 48}));
  EXPECT_EQ(viewDetailsRect(s, 32), (ListRect{-12, 32, 632, 48}));
}

// What lies under a point of the client: each part of a block for the shipped size,
// scrolled both ways, blocks open and closed, the divider moved. Names measure 7 pixels
// a unit; the plus/minus box is 9 x 9.
TEST(ListViewModel, HitTestFindsTheDetectionAndThePart) {
  const std::string longName = "Trojan.Win32.AVeryLongNameThatRunsWellPastTheDividerOfTheList";  // 62 units
  PlantedList p({{"Alpha", 1, false}, {"Beta", 3, true}, {longName.c_str(), 1, false}, {"Delta", 1, false}});
  // Rows: Alpha 0-1, Beta 2-5 (lines 3-5), the long name 6-7, Delta 8-9.
  ListRowIndex index;
  index.reset(&p.list);
  index.refresh([](const std::u16string&) { return 0; });
  const auto nameWidth = [](const Detection& d) { return int32_t(d.name().size()) * 7; };
  using P = ListPart;
  struct Case {
    const char* what;
    int32_t verticalPosition, horizontalPosition, dividerX;
    ListPoint point;
    ListPart part;
    size_t entry;
    uint32_t row;
    bool clipped;
  } cases[] = {
      {"a short name", 0, 0, 359, {10, 5}, P::Name, 0, 0, false},
      {"the name's last pixel (4 + 35 wide)", 0, 0, 359, {38, 15}, P::Name, 0, 0, false},
      {"just right of the name", 0, 0, 359, {39, 5}, P::Nothing, 0, 0, false},
      {"left of the name", 0, 0, 359, {3, 5}, P::Nothing, 0, 0, false},
      {"the detail text", 0, 0, 359, {400, 5}, P::Detail, 0, 0, false},
      {"between name column and detail", 0, 0, 359, {360, 5}, P::Nothing, 0, 0, false},
      {"the plus box", 0, 0, 359, {14, 24}, P::Box, 0, 1, false},
      {"the box's corners", 0, 0, 359, {10, 20}, P::Box, 0, 1, false},
      {"past the box's corner", 0, 0, 359, {19, 29}, P::Lines, 0, 1, false},
      {"the ViewDetails line", 0, 0, 359, {100, 24}, P::Lines, 0, 1, false},
      {"an open block's minus box", 0, 0, 359, {14, 55}, P::Box, 1, 3, false},
      {"an open block's last location line", 0, 0, 359, {60, 90}, P::Lines, 1, 5, false},
      {"a cut name, well inside", 0, 0, 359, {300, 100}, P::Name, 2, 6, true},
      {"a cut name at the column's end", 0, 0, 359, {354, 100}, P::Name, 2, 6, true},
      {"past the cut name's column", 0, 0, 359, {356, 100}, P::Nothing, 0, 0, false},
      {"the detail text beside a long name", 0, 0, 359, {380, 100}, P::Detail, 2, 6, false},
      {"scrolled down 3 rows: Beta's box at the top", 3, 0, 359, {14, 8}, P::Box, 1, 3, false},
      {"scrolled down 2 rows: Beta's name at the top", 2, 0, 359, {10, 5}, P::Name, 1, 2, false},
      {"scrolled down 2 rows: Delta's name in the seventh row", 2, 0, 359, {10, 6 * 16 + 3}, P::Name, 3, 8, false},
      {"scrolled sideways: the box has moved left", 0, 12, 359, {14, 24}, P::Lines, 0, 1, false},
      {"scrolled sideways: the box's new place", 0, 12, 359, {3, 24}, P::Box, 0, 1, false},
      {"scrolled sideways: the name stays", 0, 12, 359, {10, 5}, P::Name, 0, 0, false},
      {"divider at 200: the long name ends at 196", 0, 0, 200, {195, 100}, P::Name, 2, 6, true},
      {"divider at 200: right of the cut name", 0, 0, 200, {197, 100}, P::Nothing, 0, 0, false},
      {"divider at 200: what was the name is detail text", 0, 0, 200, {300, 100}, P::Detail, 2, 6, false},
      {"divider at 200: a short name is whole", 0, 0, 200, {10, 5}, P::Name, 0, 0, false},
      {"divider at 2: no room for any name", 0, 0, 2, {4, 5}, P::Nothing, 0, 0, false},
      {"divider at 2: the detail column starts at 6", 0, 0, 2, {6, 5}, P::Detail, 0, 0, false},
      {"left of the client", 0, 0, 359, {-1, 5}, P::Nothing, 0, 0, false},
      {"right of the client", 0, 0, 359, {718, 5}, P::Nothing, 0, 0, false},
      {"below the client", 0, 0, 359, {10, 159}, P::Nothing, 0, 0, false},
      {"scrolled to the end: Delta's line is the last", 1, 0, 359, {100, 8 * 16 + 8}, P::Lines, 3, 9, false},
  };
  for (const Case& c : cases) {
    ListViewState s = shippedState();
    s.vertical.position = c.verticalPosition;
    s.horizontal.position = c.horizontalPosition;
    s.dividerX = c.dividerX;
    const ListHit hit = hitTestList(s, index, c.point, 9, 9, nameWidth);
    EXPECT_EQ(int(hit.part), int(c.part)) << c.what;
    if (c.part == P::Nothing) continue;
    EXPECT_EQ(hit.entry, c.entry) << c.what;
    EXPECT_EQ(hit.row, c.row) << c.what;
    EXPECT_EQ(hit.nameClipped, c.clipped) << c.what;
  }
  // Below the last row (the last block's gradient runs on there) there is nothing.
  PlantedList shortList({{"Alpha", 1, false}});
  index.reset(&shortList.list);
  index.refresh([](const std::u16string&) { return 0; });
  EXPECT_EQ(int(hitTestList(shippedState(), index, {100, 24}, 9, 9, nameWidth).part), int(P::Lines));
  EXPECT_EQ(int(hitTestList(shippedState(), index, {10, 40}, 9, 9, nameWidth).part), int(P::Nothing));
  EXPECT_EQ(int(hitTestList(shippedState(), index, {14, 40}, 9, 9, nameWidth).part), int(P::Nothing));
}

TEST(ListViewModel, DividerBandAndDrag) {
  ListViewState s = shippedState();  // divider at 359
  struct Band {
    int32_t x;
    bool on;
  } band[] = {{357, false}, {358, true}, {359, true}, {361, true}, {362, false}};
  for (const Band& b : band) EXPECT_EQ(onDividerBand(s, b.x), b.on) << b.x;
  // A captured drag reports x beyond either edge of the 720-pixel list.
  struct Drag {
    int32_t x, divider;
  } drag[] = {{200, 200}, {1, 1}, {0, 1}, {-40, 1}, {717, 717}, {718, 717}, {5000, 717}};
  for (const Drag& d : drag) EXPECT_EQ(dividerFromMouse(d.x, 720), d.divider) << d.x;
}

// The horizontal maximum is the widest location line plus 46, anew at every paint; the
// bars show exactly when the content does not fit.
TEST(ListViewModel, PaintFindsTheMaximaAndTheBars) {
  struct Case {
    uint32_t rowCount;
    std::vector<int32_t> lineWidths;
    int32_t clientWidth, clientHeight;
    int32_t verticalMaximum, verticalPage, horizontalMaximum;
    bool verticalBar, horizontalBar;
  } cases[] = {
      {0, {}, 718, 159, 0, 9, 0, false, false},          // empty: no bars
      {9, {100}, 718, 159, 8, 9, 146, false, false},     // nine rows fit nine
      {10, {100}, 718, 159, 9, 9, 146, true, false},     // the tenth does not
      {4, {300, 671, 20}, 718, 159, 3, 9, 717, false, false},  // widest line just fits
      {4, {672}, 718, 159, 3, 9, 718, false, true},      // width + 46 equal to the page
      {4, {700}, 701, 143, 3, 8, 746, false, true},      // a narrower client (bar shown)
  };
  for (const Case& c : cases) {
    ListViewState s = shippedState();
    s.horizontal.maximum = 5000;  // left from an earlier paint
    beginListPaint(s, c.clientWidth, c.clientHeight, c.rowCount);
    for (int32_t w : c.lineWidths) widenHorizontalMaximum(s, w);
    endListPaint(s);
    EXPECT_EQ(s.vertical.maximum, c.verticalMaximum) << c.rowCount;
    EXPECT_EQ(s.vertical.page, c.verticalPage) << c.rowCount;
    EXPECT_EQ(s.horizontal.maximum, c.horizontalMaximum) << c.rowCount;
    EXPECT_EQ(s.horizontal.page, c.clientWidth) << c.rowCount;
    EXPECT_EQ(s.vertical.barShown, c.verticalBar) << c.rowCount;
    EXPECT_EQ(s.horizontal.barShown, c.horizontalBar) << c.rowCount;
  }
}

// Collapsing a block shrinks the rows (and may remove the widest line) under a scrolled
// view; the positions come back to the last page instead of leaving empty space with no
// bar to scroll it away.
TEST(ListViewModel, ShrunkContentPullsThePositionsBack) {
  ListViewState s = shippedState();
  s.vertical.position = 12;
  s.horizontal.position = 300;
  EXPECT_TRUE(beginListPaint(s, 718, 159, 15));  // last page starts at row 6
  EXPECT_EQ(s.vertical.position, 6);
  EXPECT_EQ(s.yOffset(), -96);
  widenHorizontalMaximum(s, 800);                // 846 wide: last position 128
  EXPECT_TRUE(endListPaint(s));
  EXPECT_EQ(s.horizontal.position, 128);
  EXPECT_EQ(s.xOffset(), -128);

  EXPECT_TRUE(beginListPaint(s, 718, 159, 4));   // fits: back to the top
  EXPECT_EQ(s.vertical.position, 0);
  EXPECT_TRUE(endListPaint(s));                  // no location lines: back to the left
  EXPECT_EQ(s.horizontal.position, 0);

  // Positions inside the content stay.
  s.vertical.position = 3;
  EXPECT_FALSE(beginListPaint(s, 718, 159, 20));
  EXPECT_EQ(s.vertical.position, 3);
}

// Every request of both scroll tables. Vertical: maximum 19 (20 rows), page 9, so the
// last page starts at row 11. Horizontal: maximum 900 pixels, page 718, last 182.
TEST(ListViewModel, ScrollRequestsOfBothAxes) {
  struct Case {
    const char* what;
    bool vertical;
    int32_t position;
    bool tracking;
    int32_t request, barPosition, trackPosition;
    bool sets;
    int32_t newPosition;
    bool trackingAfter;
  } cases[] = {
      {"line up", true, 5, true, kScrollLineBack, 0, 0, true, 4, false},
      {"line up at top", true, 0, true, kScrollLineBack, 0, 0, false, 0, false},
      {"page up moves one row", true, 5, false, kScrollPageBack, 0, 0, true, 4, false},
      {"line down", true, 5, true, kScrollLineForward, 0, 0, true, 6, false},
      {"line down to the last page", true, 10, false, kScrollLineForward, 0, 0, true, 11, false},
      {"line down on the last page", true, 11, false, kScrollLineForward, 0, 0, false, 0, false},
      {"page down moves one row", true, 5, false, kScrollPageForward, 0, 0, true, 6, false},
      {"thumb track", true, 2, false, kScrollThumbTrack, 2, 8, true, 8, true},
      {"thumb position", true, 2, true, kScrollThumbPosition, 7, 8, true, 7, false},
      {"end while tracking", true, 2, true, kScrollEnd, 3, 9, true, 9, true},
      {"end after tracking", true, 2, false, kScrollEnd, 3, 9, true, 3, false},
      {"top", true, 7, true, kScrollFirst, 0, 0, true, 0, false},
      {"bottom shows the last row", true, 0, true, kScrollLast, 0, 0, true, 11, false},
      {"unknown request", true, 4, true, 9, 1, 1, false, 0, true},
      {"line left", false, 40, true, kScrollLineBack, 0, 0, true, 36, false},
      {"line left near the edge", false, 2, false, kScrollLineBack, 0, 0, true, 0, false},
      {"line left at the edge", false, 0, false, kScrollLineBack, 0, 0, false, 0, false},
      {"page left moves 4", false, 40, false, kScrollPageBack, 0, 0, true, 36, false},
      {"line right", false, 40, true, kScrollLineForward, 0, 0, true, 44, false},
      {"line right from the last start", false, 182, false, kScrollLineForward, 0, 0, true, 186, false},
      {"line right past the last start", false, 183, false, kScrollLineForward, 0, 0, false, 0, false},
      {"page right moves 4", false, 40, false, kScrollPageForward, 0, 0, true, 44, false},
      {"thumb track sideways", false, 0, false, kScrollThumbTrack, 0, 120, true, 120, true},
      {"thumb position sideways", false, 0, true, kScrollThumbPosition, 90, 120, true, 90, false},
      {"end sideways while tracking", false, 0, true, kScrollEnd, 90, 120, true, 120, true},
      {"left", false, 90, false, kScrollFirst, 0, 0, true, 0, false},
      {"right", false, 0, false, kScrollLast, 0, 0, true, 182, false},
  };
  for (const Case& c : cases) {
    ListScrollAxis axis;
    axis.maximum = c.vertical ? 19 : 900;
    axis.page = c.vertical ? 9 : 718;
    axis.position = c.position;
    axis.tracking = c.tracking;
    int32_t newPosition = -1;
    const bool sets = applyScrollRequest(axis, c.request, c.vertical ? 1 : kListHorizontalStep,
                                         c.barPosition, c.trackPosition, newPosition);
    EXPECT_EQ(sets, c.sets) << c.what;
    if (c.sets) {
      EXPECT_EQ(newPosition, c.newPosition) << c.what;
    }
    EXPECT_EQ(axis.tracking, c.trackingAfter) << c.what;
    EXPECT_EQ(axis.position, c.position) << c.what << ": the caller sets the position";
  }
}

// Bottom with fewer rows than a page (a request the hidden bar cannot send, but the
// keyboard of a scroll bar control could) stays at the top.
TEST(ListViewModel, BottomOfAListThatFitsIsTheTop) {
  ListScrollAxis axis;
  axis.maximum = 3;
  axis.page = 9;
  axis.position = 0;
  int32_t newPosition = -1;
  ASSERT_TRUE(applyScrollRequest(axis, kScrollLast, 1, 0, 0, newPosition));
  EXPECT_EQ(newPosition, 0);
}

// The wheel: whole notches of the accumulated delta move one row each; a partial notch
// waits; a turn that yields steps clears the accumulator; never above the first row,
// never below the last page.
TEST(ListViewModel, WheelAccumulatesNotches) {
  struct Turn {
    int32_t delta;
    bool moves;
    int32_t position;  // after the turn
    int32_t accumulator;
  };
  struct Case {
    const char* what;
    int32_t rows, start;
    std::vector<Turn> turns;
  } cases[] = {
      {"one notch down, one up", 20, 0, {{-120, true, 1, 0}, {120, true, 0, 0}}},
      {"three notches at once", 20, 0, {{-360, true, 3, 0}}},
      {"partial notches add up", 20, 4, {{-40, false, 4, -40}, {-40, false, 4, -80}, {-40, true, 5, 0}}},
      {"a remainder is dropped with the step", 20, 4, {{-100, false, 4, -100}, {-100, true, 5, 0}}},
      {"opposite partials cancel", 20, 4, {{60, false, 4, 60}, {-60, false, 4, 0}}},
      {"never above the first row", 20, 1, {{360, true, 0, 0}, {120, false, 0, 0}}},
      {"never below the last page", 20, 9, {{-360, true, 11, 0}, {-120, false, 11, 0}}},
      {"rows that fit do not scroll", 9, 0, {{-120, false, 0, 0}}},
      {"empty list", 0, 0, {{-240, false, 0, 0}}},
  };
  for (const Case& c : cases) {
    ListViewState s = shippedState();
    beginListPaint(s, 718, 159, uint32_t(c.rows));
    s.vertical.position = c.start;
    int step = 0;
    for (const Turn& t : c.turns) {
      int32_t newPosition = -1;
      const bool moves = applyWheel(s, t.delta, newPosition);
      if (moves) setScrollPosition(s.vertical, newPosition);
      EXPECT_EQ(moves, t.moves) << c.what << " turn " << step;
      EXPECT_EQ(s.vertical.position, t.position) << c.what << " turn " << step;
      EXPECT_EQ(s.wheelAccumulator, t.accumulator) << c.what << " turn " << step;
      ++step;
    }
  }
}

TEST(ListViewModel, DetailTextBySourceCountAndRisk) {
  struct Case {
    DetectionSource source;
    uint32_t count;
    RiskLevel risk;
    const char* text;
  } cases[] = {
      {DetectionSource::Trace, 3, RiskLevel::Medium, "3 malware traces - medium risk"},
      {DetectionSource::Trace, 1, RiskLevel::Medium, "1 malware trace - medium risk"},
      {DetectionSource::File, 1, RiskLevel::High, "1 active file - high risk"},
      {DetectionSource::File, 12, RiskLevel::Low, "12 active files - low risk"},
      {DetectionSource::File, 2, RiskLevel::None, "2 active files - unknown risk"},
  };
  const UiStrings::Scanner strings = englishListWords();
  for (const Case& c : cases)
    EXPECT_EQ(toUtf8(detectionDetailText(strings, c.source, c.count, c.risk)), c.text);

  // The count goes where the language puts its "%d"; only the first one is replaced.
  UiStrings::Scanner german = strings;
  german.trace2 = u(u8"%d Malware-Spuren");
  german.riskMedium = u"mittleres Risiko";
  EXPECT_EQ(toUtf8(detectionDetailText(german, DetectionSource::Trace, 4, RiskLevel::Medium)),
            "4 Malware-Spuren - mittleres Risiko");
  EXPECT_EQ(toUtf8(formatCount(u"Spuren: %d, %d", 7)), "Spuren: 7, %d");
  EXPECT_EQ(toUtf8(formatCount(u"no count", 7)), "no count");
}

// The name assistive programs hear for the list: a detection's name with the details of
// all its locations so far, or the column titles while there is none.
TEST(ListViewModel, SpokenNameOfADetectionOrTheColumns) {
  const UiStrings::Scanner strings = englishListWords();
  ScanProgress progress;
  DetectionList list{progress};
  EXPECT_EQ(toUtf8(detectionSpokenName(strings, list.first())), "Diagnosis, Details");
  list.addTraceHit(u"Adware.Example", RiskLevel::Medium, u"HKLM\\Software\\Example");
  list.addFileHit(u"Worm.Sample", u"C:\\worm.exe");
  list.addTraceHit(u"Adware.Example", RiskLevel::Medium, u"C:\\example");
  list.addTraceHit(u"Adware.Example", RiskLevel::Medium, u"C:\\other");
  // Closed or open, the count is of every location.
  EXPECT_EQ(toUtf8(detectionSpokenName(strings, list.first())),
            "Adware.Example, 3 malware traces - medium risk");
  list.first()->expanded = true;
  EXPECT_EQ(toUtf8(detectionSpokenName(strings, list.first())),
            "Adware.Example, 3 malware traces - medium risk");
  EXPECT_EQ(toUtf8(detectionSpokenName(strings, list.first()->next())),
            "Worm.Sample, 1 active file - high risk");
}

// Language, source and the name's encoding, with names that a plain address would send
// to another page or to none.
TEST(ListViewModel, EncyclopediaAddressPerLanguageAndSource) {
  struct Case {
    uint16_t langId;
    DetectionSource source;
    const char* name;
    const char* address;
  } cases[] = {
      {0x0409, DetectionSource::File, "Trojan.Win32.Agent", "B/en/malware/?Trojan.Win32.Agent"},
      {0x0409, DetectionSource::Trace, "Sidebar", "B/en/malware/?Adware.Win32.Sidebar"},
      {0x0407, DetectionSource::Trace, "Sidebar", "B/de/malware/?Adware.Win32.Sidebar"},
      {0x0C07, DetectionSource::File, "X", "B/de/malware/?X"},   // German, Austria
      {0x040C, DetectionSource::File, "X", "B/fr/malware/?X"},
      {0x0C0C, DetectionSource::Trace, "X", "B/fr/malware/?Adware.Win32.X"},  // Canada
      {0x0C0A, DetectionSource::File, "X", "B/en/malware/?X"},   // Spanish
      {0x0000, DetectionSource::File, "X", "B/en/malware/?X"},
      {0x0409, DetectionSource::File, "Two Words", "B/en/malware/?Two%20Words"},
      {0x0409, DetectionSource::File, "Mal#1", "B/en/malware/?Mal%231"},
      {0x0409, DetectionSource::File, "Tom&Jerry", "B/en/malware/?Tom%26Jerry"},
      {0x0409, DetectionSource::File, "100%Evil", "B/en/malware/?100%25Evil"},
      {0x0409, DetectionSource::File, "C++Bot", "B/en/malware/?C%2B%2BBot"},
      {0x0409, DetectionSource::File, "Say\"hi\"", "B/en/malware/?Say%22hi%22"},
      {0x0409, DetectionSource::File, "Tab\tEnd", "B/en/malware/?Tab%09End"},
      {0x0409, DetectionSource::File, u8"Dämon.Lüfter", "B/en/malware/?D%C3%A4mon.L%C3%BCfter"},
      {0x0407, DetectionSource::Trace, u8"Spürhund", "B/de/malware/?Adware.Win32.Sp%C3%BCrhund"},
      {0x0409, DetectionSource::File, u8"木马", "B/en/malware/?%E6%9C%A8%E9%A9%AC"},
      {0x0409, DetectionSource::File, u8"Bug\U0001F41B", "B/en/malware/?Bug%F0%9F%90%9B"},
      // Characters a URL carries as they are stay as they are.
      {0x0409, DetectionSource::File, "a.b-c_d~e/f?g=h:i@j!k", "B/en/malware/?a.b-c_d~e/f?g=h:i@j!k"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(toUtf8(encyclopediaAddress(u"B", c.langId, c.source, u(c.name))), c.address) << c.name;

  // A lone surrogate (no character at all) goes as the replacement character.
  const std::u16string lone = std::u16string(u"A") + char16_t(0xD800) + u"B";
  EXPECT_EQ(toUtf8(percentEncodeName(lone)), "A%EF%BF%BDB");
}

// The longest name an entry holds, all non-ASCII, makes an address far over 259 units;
// it is returned whole, so the page asked for is still the name's own.
TEST(ListViewModel, LongEncyclopediaAddressIsKeptWhole) {
  std::u16string name;
  for (size_t k = 0; k < kMaxItemText; ++k) name += char16_t(0x00E9);
  const std::u16string address =
      encyclopediaAddress(u"http://www.vorunda.example", 0x0409, DetectionSource::Trace, name);
  std::string expected = "http://www.vorunda.example/en/malware/?Adware.Win32.";
  for (size_t k = 0; k < kMaxItemText; ++k) expected += "%C3%A9";
  EXPECT_EQ(toUtf8(address), expected);
  EXPECT_GT(address.size(), 259u);
}

}  // namespace
}  // namespace vorunda
