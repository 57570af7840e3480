// The results list's decisions, kept out of its window procedures: the view state, how
// many rows each detection takes, where every block, text, box and icon of a paint goes
// for the current scroll position, which detection and which part of it lies under a
// point, what each scroll request and wheel turn does to the position, the detail text
// of a name row and the encyclopedia address of a name. Portable; the window code of
// ui/ feeds it measured text widths, mouse positions and scroll messages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "resources/ui_strings.h"
#include "scan/detection_list.h"
#include "ui/list_row_index.h"

namespace vorunda {

// Pixels per row of the client.
constexpr int32_t kListRowHeight = 16;
// Pixels one horizontal line step moves.
constexpr int32_t kListHorizontalStep = 4;
// Wheel delta of one notch.
constexpr int32_t kWheelNotch = 120;
// Height of the header band above the client, and the frame line left of it.
constexpr int32_t kListHeaderHeight = 20;
// Location text starts this far right of the left edge (after box and icon); the widest
// location line plus this is the horizontal maximum.
constexpr int32_t kLocationTextLeft = 46;
// A name starts this far right of the client's left edge, and its column ends this far
// left of the divider: a longer name is cut there with an ellipsis.
constexpr int32_t kNameLeft = 4;
constexpr int32_t kNameGap = 4;

struct ListRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const ListRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

struct ListPoint {
  int32_t x = 0, y = 0;
  bool operator==(const ListPoint& o) const { return x == o.x && y == o.y; }
};

// One scroll bar's numbers. Vertical values count rows, horizontal ones pixels.
struct ListScrollAxis {
  int32_t maximum = 0;   // last row index (vertical); widest line plus 46 (horizontal)
  int32_t page = 0;      // whole rows that fit (vertical); client width (horizontal)
  int32_t position = 0;  // first visible row; pixels scrolled
  bool tracking = false; // a thumb drag is under way
  bool barShown = false;
};

// The one view state shared by the list's window procedures.
struct ListViewState {
  int32_t dividerX = 0;  // column divider, header coordinates; detail column start
  bool dragging = false;
  int32_t clientWidth = 0, clientHeight = 0;
  ListScrollAxis vertical, horizontal;
  int32_t wheelAccumulator = 0;

  // Always minus the vertical position times the row height.
  int32_t yOffset() const { return -vertical.position * kListRowHeight; }
  // Always minus the horizontal position.
  int32_t xOffset() const { return -horizontal.position; }
};

// The state of a freshly created list of the given outer size: the divider in the middle
// of the client, the client 2 pixels narrower and 21 lower than the frame, nothing
// scrolled, the vertical page as many whole rows as the client holds.
ListViewState initialListViewState(int32_t listWidth, int32_t listHeight);

// The last row index of a list of `rowCount` rows (0 for none).
int32_t verticalMaximumFor(uint32_t rowCount);

// Start of a paint: takes the client rectangle's size and the list's row count into the
// state (vertical maximum and page, horizontal page, horizontal maximum back to 0), and
// pulls the vertical position back to the last page when the rows shrank under it (a
// block was collapsed), so no position shows only empty space without a bar to leave it.
// Returns true when the position moved.
bool beginListPaint(ListViewState& state, int32_t clientWidth, int32_t clientHeight,
                    uint32_t rowCount);

// Where one detection's pieces go in a paint, in client coordinates.
struct BlockLayout {
  ListRect gradient;       // the block's gradient, one row deeper than the block
  ListRect nameColumn;     // what the name is drawn into, cut with an ellipsis at its end
  ListRect link;           // the part of it the name covers: the clickable name
  bool nameClipped;        // the name is wider than its column and shows cut
  ListRect detail;         // the detail text beside the name
  ListPoint plusMinus;     // top-left corner of the plus/minus box
  int32_t firstLineTop;    // top of the row after the name row
};

// The layout of a detection whose name row is row `firstRow` and which takes `rows`
// rows, for a name `nameWidth` pixels wide. The name row does not follow horizontal
// scrolling; the name column runs from x 4 to the divider less 4 (empty when the
// divider is further left).
BlockLayout layoutBlock(const ListViewState& state, uint32_t firstRow, uint32_t rows,
                        int32_t nameWidth);

// A location line whose row starts at `top`: the icon's top-left corner and the text's
// rectangle, both following the horizontal scroll.
ListPoint locationIconAt(const ListViewState& state, int32_t top);
ListRect locationTextRect(const ListViewState& state, int32_t top);
// The summary line ("ViewDetails") of a collapsed detection.
ListRect viewDetailsRect(const ListViewState& state, int32_t top);

// Widens the horizontal maximum for a location text `textWidth` pixels wide.
void widenHorizontalMaximum(ListViewState& state, int32_t textWidth);

// End of a paint: which bars must show (vertical when the rows do not fit, horizontal
// when the widest location line does not), and the horizontal position pulled back to
// the last page when the lines narrowed under it. Returns true when the horizontal
// position moved, in which case the client must paint again.
bool endListPaint(ListViewState& state);

// The parts of a detection a point can be on.
enum class ListPart {
  Nothing,      // no detection there, or empty space of a name row
  Name,         // the drawn name: a click opens its encyclopedia page
  Detail,       // the detail column of the name row
  Box,          // the plus/minus box: a click opens or closes the block
  Lines,        // a location line or the "ViewDetails" line, box aside
};

struct ListHit {
  ListPart part = ListPart::Nothing;
  size_t entry = 0;          // the detection's position in the index (not Nothing)
  uint32_t row = 0;          // the list row under the point (not Nothing)
  bool nameClipped = false;  // Name: the name shows cut, so a tip shows it whole
};

// What lies under client point `point` for the blocks of `index` as of its last
// refresh: the drawn name (layoutBlock's link, so never the detail text, however long
// the name), the box of the image size `boxWidth` x `boxHeight`, the detail column, the
// lines. `nameWidth` measures a detection's name as it is drawn; it is asked only for a
// point on a name row left of the divider. Outside the client or below the last row
// there is nothing.
ListHit hitTestList(const ListViewState& state, const ListRowIndex& index, ListPoint point,
                    int32_t boxWidth, int32_t boxHeight,
                    const std::function<int32_t(const Detection&)>& nameWidth);

// Whether header x lies on the divider's grab band (divider x minus 1 to plus 2).
bool onDividerBand(const ListViewState& state, int32_t x);

// The divider x for a mouse x of a drag over a list `listWidth` wide. The mouse is
// captured, so x may lie left of the list (negative) or right of it; the divider stays
// inside the header, from 1 to the width minus 3, so its grab band can always be
// reached again and the detail texts never leave the client.
int32_t dividerFromMouse(int32_t x, int32_t listWidth);

// The scroll requests of WM_VSCROLL / WM_HSCROLL by their Windows codes.
enum ListScrollRequest : int32_t {
  kScrollLineBack = 0,   // SB_LINEUP, SB_LINELEFT
  kScrollLineForward = 1,
  kScrollPageBack = 2,
  kScrollPageForward = 3,
  kScrollThumbPosition = 4,
  kScrollThumbTrack = 5,
  kScrollFirst = 6,      // SB_TOP, SB_LEFT
  kScrollLast = 7,       // SB_BOTTOM, SB_RIGHT
  kScrollEnd = 8,        // SB_ENDSCROLL
};

// One scroll request on one axis. `step` is 1 for the rows, 4 for the pixels; lines and
// pages both move one step. `barPosition` and `trackPosition` are what the scroll bar
// reports (GetScrollInfo SIF_POS and SIF_TRACKPOS). Updates the tracking flag; returns
// true with the new position in `newPosition` when the position is to be set (the
// caller then sets it and repaints), false when the request leaves it alone.
bool applyScrollRequest(ListScrollAxis& axis, int32_t request, int32_t step,
                        int32_t barPosition, int32_t trackPosition, int32_t& newPosition);

// Sets an axis position (the offsets follow from it).
inline void setScrollPosition(ListScrollAxis& axis, int32_t position) { axis.position = position; }

// One WM_MOUSEWHEEL of signed `delta`: whole notches of the accumulated delta move one
// row each (up for positive), never above row 0 and never below the last page; a
// partial notch is kept for the next turn. Returns true with `newPosition` when the
// position changes.
bool applyWheel(ListViewState& state, int32_t delta, int32_t& newPosition);

// The detail text of a detection's name row: "Trace1"/"Trace2" or "File1"/"File2" by
// source and location count (the "2" forms with the count in their "%d"), " - ", and
// the risk text. A risk outside 1..3 gives "RiskUnknown".
std::u16string detectionDetailText(const UiStrings::Scanner& strings, DetectionSource source,
                                   uint32_t locationCount, RiskLevel risk);

// The list's name for assistive programs: the detection's name, ", " and its detail text
// with every location it has; without a detection (null), the two column titles.
std::u16string detectionSpokenName(const UiStrings::Scanner& strings, const Detection* detection);

// The encyclopedia page of a detection: the base, the path of the language (primary
// language of `langId` 7 German "/de/malware/?", 12 French "/fr/malware/?", otherwise
// "/en/malware/?"), "Adware.Win32." for a trace detection, then the name with every
// unit a URL cannot carry as it is percent-encoded (controls, blank, '"', '#', '%', '&',
// '+', and everything outside ASCII as its UTF-8 bytes), so the page of exactly this name
// is asked for. The address is returned whole whatever its length: it is built in a
// string, not a fixed buffer, and a cut name would name another page.
std::u16string encyclopediaAddress(std::u16string_view base, uint16_t langId,
                                   DetectionSource source, std::u16string_view name);

// The name part of an address: percent-encodes as encyclopediaAddress does.
std::u16string percentEncodeName(std::u16string_view name);

}  // namespace vorunda
