// The results list's row model, scroll arithmetic, detail texts and encyclopedia
// addresses; see list_view_model.h.
#include "ui/list_view_model.h"

#include <algorithm>

#include "utils/placeholders.h"
#include "utils/text.h"

namespace vorunda {

ListViewState initialListViewState(int32_t listWidth, int32_t listHeight) {
  ListViewState state;
  state.clientWidth = listWidth - 2;
  state.clientHeight = listHeight - (kListHeaderHeight + 1);
  state.dividerX = state.clientWidth / 2;
  // The client is 2 pixels narrower than the frame and sits 21 pixels lower, below the 20-pixel
  // header and its line. A 400x300 frame gives a 398x279 client, divider 199 and a page of 279 /
  // 16 = 17 rows. A frame shorter than the header gives a page of 0, not a negative one.
  state.vertical.page = std::max(0, state.clientHeight) / kListRowHeight;
  state.horizontal.page = state.clientWidth;
  return state;
}

int32_t verticalMaximumFor(uint32_t rowCount) {
  // Subtracting from a row count of 0 would wrap the unsigned value, so 0 rows is caught first.
  // Counts above INT32_MAX + 1 are clamped so the result never turns negative.
  return rowCount == 0 ? 0 : int32_t(std::min<uint32_t>(rowCount - 1, INT32_MAX));
}

// The first row of the last page: the most the vertical position may be.
static int32_t lastVerticalPage(const ListScrollAxis& v) {
  // Row indices: with maximum 19 (20 rows) and page 17, the last page starts at row 3 and shows
  // rows 3 to 19. The result is 0 when every row fits.
  return std::max(0, v.maximum - v.page + 1);
}

bool beginListPaint(ListViewState& state, int32_t clientWidth, int32_t clientHeight,
                    uint32_t rowCount) {
  state.vertical.maximum = verticalMaximumFor(rowCount);
  state.vertical.page = std::max(0, clientHeight) / kListRowHeight;
  state.horizontal.page = clientWidth;
  // Reset so that the widenHorizontalMaximum calls of this paint rebuild the maximum from the
  // lines actually drawn; endListPaint then judges the bar by it.
  state.horizontal.maximum = 0;
  // Taken after maximum and page are refreshed, so the clamp uses this paint's numbers.
  const int32_t last = lastVerticalPage(state.vertical);
  if (state.vertical.position > last) {
    state.vertical.position = last;
    return true;
  }
  return false;
}

BlockLayout layoutBlock(const ListViewState& state, uint32_t firstRow, uint32_t rows,
                        int32_t nameWidth) {
  const int32_t y = state.yOffset();
  const int32_t top = int32_t(firstRow) * kListRowHeight + y;
  BlockLayout layout;
  layout.gradient = {0, top, state.clientWidth,
                     int32_t(firstRow + rows + 1) * kListRowHeight + y};
  // Clamped so the column never has a negative width: a divider at 6 gives right 4, an empty
  // column.
  const int32_t columnRight = std::max(kNameLeft, state.dividerX - kNameGap);
  layout.nameColumn = {kNameLeft, top, columnRight, top + kListRowHeight};
  layout.nameClipped = nameWidth > columnRight - kNameLeft;
  // The link is as wide as the measured name but never past the column; a negative width counts as
  // 0.
  layout.link = {kNameLeft, top, std::min(columnRight, kNameLeft + std::max(0, nameWidth)),
                 top + kListRowHeight};
  // The name row uses no xOffset, so horizontal scrolling moves only the box and the lines below
  // it.
  layout.detail = {state.dividerX + 4, top, state.clientWidth, top + kListRowHeight};
  layout.firstLineTop = top + kListRowHeight;
  layout.plusMinus = {state.xOffset() + 10, layout.firstLineTop + 4};
  return layout;
}

ListPoint locationIconAt(const ListViewState& state, int32_t top) {
  return {state.xOffset() + 28, top + 4};
}

ListRect locationTextRect(const ListViewState& state, int32_t top) {
  const int32_t x = state.xOffset();
  return {x + kLocationTextLeft, top, x + state.clientWidth, top + kListRowHeight};
}

ListRect viewDetailsRect(const ListViewState& state, int32_t top) {
  const int32_t x = state.xOffset();
  return {x + 28, top, x + state.clientWidth - kLocationTextLeft, top + kListRowHeight};
}

void widenHorizontalMaximum(ListViewState& state, int32_t textWidth) {
  // Keeps the widest line of the paint: a 300-pixel text makes the maximum at least 346.
  if (textWidth + kLocationTextLeft > state.horizontal.maximum)
    state.horizontal.maximum = textWidth + kLocationTextLeft;
}

bool endListPaint(ListViewState& state) {
  ListScrollAxis& v = state.vertical;
  ListScrollAxis& h = state.horizontal;
  // Maximum is the last index, so maximum >= page means the rows outnumber the page. Horizontally
  // it means the content is at least the client width.
  v.barShown = v.maximum >= v.page;
  h.barShown = h.maximum >= h.page;
  // Horizontal values are pixels: the maximum is the content's width, so the last
  // position shows its right edge at the client's right edge.
  const int32_t last = std::max(0, h.maximum - h.page);
  // Maximum 346 with page 300 allows at most 46 pixels of scrolling.
  if (h.position > last) {
    h.position = last;
    return true;
  }
  return false;
}

static bool contains(const ListRect& r, ListPoint p) {
  // Right and bottom are excluded, so a point on a shared edge belongs to one rectangle only.
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

ListHit hitTestList(const ListViewState& state, const ListRowIndex& index, ListPoint point,
                    int32_t boxWidth, int32_t boxHeight,
                    const std::function<int32_t(const Detection&)>& nameWidth) {
  ListHit hit;
  if (point.x < 0 || point.y < 0 || point.x >= state.clientWidth || point.y >= state.clientHeight)
    return hit;
  // Computed in 64 bits so a large scroll offset cannot overflow the subtraction.
  const int64_t listY = int64_t(point.y) - state.yOffset();
  if (listY < 0 || listY / kListRowHeight >= index.rowCount()) return hit;
  const uint32_t row = uint32_t(listY / kListRowHeight);
  // An entry beyond the index counts as nothing under the point.
  const size_t entry = index.blockAt(row);
  if (entry >= index.size()) return hit;
  const uint32_t firstRow = index.firstRow(entry);
  if (row == firstRow) {
    // A first layout with width 0 gives the column edges, so nameWidth is measured only for points
    // left of the name column's end.
    BlockLayout block = layoutBlock(state, firstRow, index.rows(entry), 0);
    if (point.x >= block.detail.left) {
      hit.part = ListPart::Detail;
    } else if (point.x < block.nameColumn.right) {
      block = layoutBlock(state, firstRow, index.rows(entry), nameWidth(index.entry(entry)));
      if (contains(block.link, point)) {
        hit.part = ListPart::Name;
        hit.nameClipped = block.nameClipped;
      }
    }
  } else {
    const BlockLayout block = layoutBlock(state, firstRow, index.rows(entry), 0);
    // The box follows the caller's image size; any other point of the block's lower rows is Lines.
    const ListRect box = {block.plusMinus.x, block.plusMinus.y, block.plusMinus.x + boxWidth,
                          block.plusMinus.y + boxHeight};
    hit.part = contains(box, point) ? ListPart::Box : ListPart::Lines;
  }
  if (hit.part != ListPart::Nothing) {
    hit.entry = entry;
    hit.row = row;
  }
  return hit;
}

bool onDividerBand(const ListViewState& state, int32_t x) {
  // The band is 4 pixels wide, dividerX - 1 through dividerX + 2 inclusive.
  return x >= state.dividerX - 1 && x <= state.dividerX + 2;
}

int32_t dividerFromMouse(int32_t x, int32_t listWidth) {
  // With width 400, a mouse at -50 gives 1 and a mouse at 500 gives 397.
  return std::max(1, std::min(x, listWidth - 3));
}

bool applyScrollRequest(ListScrollAxis& axis, int32_t request, int32_t step,
                        int32_t barPosition, int32_t trackPosition, int32_t& newPosition) {
  // The last position a line or page step may start from, and where "last" goes: rows
  // are indices, so the last page starts one row past maximum - page; pixels are a
  // width, so the last page starts at maximum - page.
  const bool rows = step == 1;
  const int32_t lastStart = axis.maximum - axis.page;
  const int32_t lastPage = std::max(0, rows ? lastStart + 1 : lastStart);
  switch (request) {
    case kScrollLineBack:
    case kScrollPageBack:
      axis.tracking = false;
      if (axis.position <= 0) return false;
      newPosition = std::max(0, axis.position - step);
      return true;
    case kScrollLineForward:
    case kScrollPageForward:
      axis.tracking = false;
      // Rows with maximum 19 and page 17 give lastStart 2: from position 2 a step reaches 3, the
      // last page, and from 3 the request is refused.
      if (axis.position > lastStart) return false;
      newPosition = axis.position + step;
      return true;
    case kScrollThumbTrack:
      axis.tracking = true;
      // Tracking is remembered so that the end of the scroll takes the track position rather than
      // the bar's.
      newPosition = trackPosition;
      return true;
    case kScrollThumbPosition:
      axis.tracking = false;
      newPosition = barPosition;
      return true;
    case kScrollEnd:
      newPosition = axis.tracking ? trackPosition : barPosition;
      return true;
    case kScrollFirst:
      axis.tracking = false;
      newPosition = 0;
      return true;
    case kScrollLast:
      axis.tracking = false;
      // Rows: maximum 19 and page 17 go to 3; pixels: maximum 346 and page 300 go to 46.
      newPosition = lastPage;
      return true;
    default:
      return false;
  }
}

bool applyWheel(ListViewState& state, int32_t delta, int32_t& newPosition) {
  state.wheelAccumulator += delta;
  const int32_t steps = state.wheelAccumulator / kWheelNotch;  // truncates toward zero
  if (steps == 0) return false;
  // Once any whole notch is taken, the accumulator restarts at zero. Deltas of 60 and 60 move one
  // row on the second turn, while 200 moves one row and its remaining 80 is dropped.
  state.wheelAccumulator = 0;
  const ListScrollAxis& v = state.vertical;
  // When the row count (maximum + 1) fits in the page, the wheel does nothing; 64 bits keep the +
  // 1 from overflowing.
  if (int64_t(v.maximum) + 1 <= v.page) return false;
  // A positive delta gives positive steps and so lowers the position, scrolling towards row 0.
  const int32_t wanted = std::clamp(v.position - steps, 0, lastVerticalPage(v));
  if (wanted == v.position) return false;
  newPosition = wanted;
  return true;
}

std::u16string detectionSpokenName(const UiStrings::Scanner& strings, const Detection* detection) {
  if (!detection) return strings.diagnosis + u", " + strings.details;
  return detection->name() + u", " +
         detectionDetailText(strings, detection->source(), detection->locationCount(),
                             detection->risk());
}

std::u16string detectionDetailText(const UiStrings::Scanner& strings, DetectionSource source,
                                   uint32_t locationCount, RiskLevel risk) {
  const bool trace = source == DetectionSource::Trace;
  // Only exactly one location takes the "1" form; 0 and 2 or more take the counted "2" form.
  std::u16string text = locationCount == 1 ? (trace ? strings.trace1 : strings.file1)
                                           : formatCount(trace ? strings.trace2 : strings.file2,
                                                         locationCount);
  text += u" - ";
  switch (risk) {
    case RiskLevel::Low: text += strings.riskLow; break;
    case RiskLevel::Medium: text += strings.riskMedium; break;
    case RiskLevel::High: text += strings.riskHigh; break;
    default: text += strings.riskUnknown; break;
  }
  return text;
}

static bool carriedAsItIs(char16_t c) {
  // Controls, blank, DEL and everything outside ASCII are encoded, along with the five listed
  // characters.
  if (c <= 0x20 || c >= 0x7F) return false;
  return c != u'"' && c != u'#' && c != u'%' && c != u'&' && c != u'+';
}

std::u16string percentEncodeName(std::u16string_view name) {
  static const char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string out;
  out.reserve(name.size());
  size_t i = 0;
  while (i < name.size()) {
    size_t run = i;
    while (run < name.size() && carriedAsItIs(name[run])) ++run;
    // Plain units are copied as a run; the loop then encodes the following run of unplain ones.
    out.append(name.substr(i, run - i));
    if (run == name.size()) break;
    // The units that need encoding, up to the next plain one, as UTF-8 bytes (a
    // surrogate pair stays together; a lone surrogate becomes U+FFFD).
    size_t end = run;
    while (end < name.size() && !carriedAsItIs(name[end])) ++end;
    // A blank becomes %20 and "é" becomes %C3%A9: each UTF-8 byte is written as '%' and two
    // uppercase hex digits, high nibble first.
    for (unsigned char byte : toUtf8(name.substr(run, end - run))) {
      out += u'%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
    i = end;
  }
  return out;
}

std::u16string encyclopediaAddress(std::u16string_view base, uint16_t langId,
                                   DetectionSource source, std::u16string_view name) {
  // The low 10 bits of a Windows LANGID are its primary language: 0x0407 gives 7 (German) and
  // 0x040C gives 12 (French).
  const uint16_t primary = langId & 0x3FF;
  std::u16string address(base);
  address += primary == 7 ? u"/de/malware/?" : primary == 12 ? u"/fr/malware/?" : u"/en/malware/?";
  // The prefix goes before the encoded name and is not encoded itself.
  if (source == DetectionSource::Trace) address += u"Adware.Win32.";
  address += percentEncodeName(name);
  return address;
}

}  // namespace vorunda
