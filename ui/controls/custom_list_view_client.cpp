// CustomListViewClient: the scrolling area of the results list. A paint draws only the
// blocks in sight, found through the row index: each block's gradient, its name as a
// link (cut with an ellipsis at the divider), its detail text, its plus/minus box and
// either its location lines or the "ViewDetails" line. The names and boxes are parts of
// this window, found under the mouse by the list's hit test: the hand cursor over a
// drawn name, a click there opens its encyclopedia page, a click on a box opens or
// closes the block, and a cut name shows whole in a tooltip while the pointer rests on
// it. Scrolling is by rows vertically and by 4 pixels sideways; the wheel moves one row
// per notch. From the keyboard the list has a current detection: the arrows, Page Up/Down,
// Home and End move it and scroll it into sight, Enter opens its page as a click on its
// name does, Space opens or closes its block, + opens and - closes it; while the list has
// the focus (and the window shows focus marks) a dotted frame marks its block.
#include <windows.h>
#include <windowsx.h>
#include <commctrl.h>

#include <algorithm>

#include "platform/shell_open.h"
#include "ui/list_view.h"
#include "ui/keyboard_focus.h"
#include "ui/list_keys.h"
#include "ui/list_view_shared.h"
#include "ui/redirect_links.h"
#include "ui/window_class.h"

namespace vorunda {
namespace {

const wchar_t kClassName[] = L"CustomListViewClient";

// Flags of every text drawn from scan data: a '&' in a name or path is a character, not
// a mnemonic prefix.
constexpr UINT kLineFlags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
// A name is drawn from the top of its row, as text put at the row's corner, and cut
// with an ellipsis where its column ends.
constexpr UINT kNameFlags = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
// The one tool of the name tip.
constexpr UINT_PTR kTipTool = 1;

bool overlapsClient(int32_t top, int32_t bottom, const RECT& client) {
  return bottom > client.top && top < client.bottom;
}

void drawText(HDC dc, const std::u16string& text, const ListRect& r, UINT flags) {
  RECT rect = {r.left, r.top, r.right, r.bottom};
  DrawTextW(dc, wide(text), int(text.size()), &rect, flags);
}

void copyImageAt(HDC dc, const SkinImage& image, int32_t x, int32_t y) {
  if (image.dc) BitBlt(dc, x, y, image.width, image.height, image.dc, 0, 0, SRCCOPY);
}

void setScrollPosition(HWND window, int bar, int32_t position) {
  ListViewShared& list = listOf(window);
  (bar == SB_VERT ? list.state.vertical : list.state.horizontal).position = position;
  (bar == SB_VERT ? list.verticalSet : list.horizontalSet).position = position;
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS;
  info.nPos = position;
  SetScrollInfo(window, bar, &info, TRUE);
}

void setScrollInfo(HWND window, int bar, const ListScrollAxis& axis) {
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  info.nMin = 0;
  info.nMax = axis.maximum;
  info.nPage = UINT(std::max(0, axis.page));
  info.nPos = axis.position;
  SetScrollInfo(window, bar, &info, TRUE);
}

// The top of list row `row` in client coordinates at the current scroll position.
int32_t rowTop(const ListViewState& state, uint32_t row) {
  return int32_t(row) * kListRowHeight + state.yOffset();
}

bool rowInSight(int32_t top, const RECT& client) {
  return overlapsClient(top, top + kListRowHeight, client);
}

// The width of a name in the names' font, as it is drawn uncut.
int32_t nameWidth(HDC dc, const ListViewShared& list, const Detection& d) {
  SelectedObject font(dc, list.skin.nameFont);
  RECT measured = {0, 0, 0, 0};
  DrawTextW(dc, wide(d.name()), int(d.name().size()), &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  return measured.right - measured.left;
}

// What lies under client point (x, y), for the blocks the last paint drew.
ListHit hitAt(HWND window, int32_t x, int32_t y) {
  ListViewShared& list = listOf(window);
  if (!list.detections) return {};
  WindowDc dc(window);
  return hitTestList(list.state, list.rows, ListPoint{x, y}, list.skin.plusBox.width, list.skin.plusBox.height,
                     [&](const Detection& d) { return nameWidth(dc.dc(), list, d); });
}

// What one paint shares.
struct BlockPaint {
  HDC dc;
  RECT client;
  ListViewShared& list;
};

// The name row of block `index`: the name in the link font and colour, cut at the end
// of its column, and "3 malware traces - medium risk" in the risk font and colour. The
// locations' colour is put back for the lines below.
void paintNameRow(const BlockPaint& paint, size_t index, const BlockLayout& block) {
  const ListViewSkin& skin = paint.list.skin;
  const Detection& d = paint.list.rows.entry(index);
  {
    SelectedObject font(paint.dc, skin.nameFont);
    SetTextColor(paint.dc, skin.nameColor);
    drawText(paint.dc, d.name(), block.nameColumn, kNameFlags);
  }
  SelectedObject font(paint.dc, skin.riskFont);
  SetTextColor(paint.dc, skin.riskColor);
  // The count of the rows shown: an open block's lines are those the index counted.
  const uint32_t count = d.expanded ? paint.list.rows.rows(index) - 1 : d.locationCount();
  drawText(paint.dc, detectionDetailText(skin.strings, d.source(), count, d.risk()), block.detail, kLineFlags);
  SetTextColor(paint.dc, skin.locationsColor);
}

// The location lines in sight of an open block whose lines start at list row `row`.
void paintLocationLines(const BlockPaint& paint, const Detection& d, uint32_t lines, uint32_t row) {
  const ListViewState& state = paint.list.state;
  const ListViewSkin& skin = paint.list.skin;
  uint32_t k = 0;
  for (const DetectionLocation* l = d.firstLocation(); l && k < lines; l = l->next(), ++k) {
    const int32_t lineTop = rowTop(state, row + k);
    if (lineTop >= paint.client.bottom) break;
    if (!rowInSight(lineTop, paint.client)) continue;
    const ListPoint icon = locationIconAt(state, lineTop);
    copyImageAt(paint.dc, skin.locationIcon, icon.x, icon.y);
    drawText(paint.dc, l->text(), locationTextRect(state, lineTop), kLineFlags);
  }
}

// Block `index` of the index: its gradient (one row deeper than the block; the next
// block paints over that row), name row, box, and lines.
void paintBlock(const BlockPaint& paint, size_t index) {
  const ListViewState& state = paint.list.state;
  const ListViewSkin& skin = paint.list.skin;
  const Detection& d = paint.list.rows.entry(index);
  const uint32_t first = paint.list.rows.firstRow(index);
  const uint32_t rows = paint.list.rows.rows(index);
  const bool nameRowShown = rowInSight(rowTop(state, first), paint.client);
  const BlockLayout block = layoutBlock(state, first, rows, nameRowShown ? nameWidth(paint.dc, paint.list, d) : 0);
  const uint32_t risk = uint32_t(d.risk()) <= 3 ? uint32_t(d.risk()) : 0;
  fillGradient(paint.dc, RECT{block.gradient.left, block.gradient.top, block.gradient.right, block.gradient.bottom},
               skin.riskColor1[risk], skin.riskColor2[risk], GRADIENT_FILL_RECT_V);
  if (nameRowShown) paintNameRow(paint, index, block);
  if (rowInSight(block.firstLineTop, paint.client))
    copyImageAt(paint.dc, d.expanded ? skin.minusBox : skin.plusBox, block.plusMinus.x, block.plusMinus.y);
  if (d.expanded) {
    paintLocationLines(paint, d, rows - 1, first + 1);
  } else if (rowInSight(block.firstLineTop, paint.client)) {
    drawText(paint.dc, skin.strings.viewDetails, viewDetailsRect(state, block.firstLineTop), kLineFlags);
  }
}

// The list's focus mark, while it has the focus and the window shows focus marks: a frame
// around the current detection's block, or around the whole client while nothing is listed.
void paintCurrentMark(HWND window, HDC dc, const RECT& client) {
  const ListViewShared& list = listOf(window);
  if (GetFocus() != window || !focusMarksShown(window)) return;
  if (list.rows.size() == 0) {
    drawFocusFrame(window, dc, client);
    return;
  }
  if (list.current >= list.rows.size()) return;
  const int32_t top = rowTop(list.state, list.rows.firstRow(list.current));
  const int32_t bottom = top + int32_t(list.rows.rows(list.current)) * kListRowHeight;
  if (bottom <= client.top || top >= client.bottom) return;
  drawFocusFrame(window, dc, RECT{client.left, top, client.right, bottom});
}

// The rows of one paint, drawn into `dc`: the index catches up with the list, the scroll
// position is settled for the rows there are, then the blocks in sight are drawn, from
// the one holding the top row down to the last one that reaches into the client.
void paintRows(HWND window, HDC dc) {
  ListViewShared& list = listOf(window);
  RECT client;
  GetClientRect(window, &client);
  SelectedObject locationsFont(dc, list.skin.locationsFont);
  list.rows.refresh([dc](const std::u16string& text) {
    SIZE size = {0, 0};
    GetTextExtentPoint32W(dc, wide(text), int(text.size()), &size);
    return int32_t(size.cx);
  });
  if (beginListPaint(list.state, client.right, client.bottom, list.rows.rowCount()))
    setScrollPosition(window, SB_VERT, list.state.vertical.position);
  if (list.rows.widestLine() >= 0) widenHorizontalMaximum(list.state, list.rows.widestLine());
  if (!list.detections) return;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, list.skin.locationsColor);
  const BlockPaint paint{dc, client, list};
  const uint32_t topRow = uint32_t(list.state.vertical.position);
  for (size_t k = list.rows.blockAt(topRow); k < list.rows.size(); ++k) {
    if (rowTop(list.state, list.rows.firstRow(k)) >= client.bottom) break;
    paintBlock(paint, k);
  }
  paintCurrentMark(window, dc, client);
}

bool sameNumbers(const ListScrollAxis& a, const ListScrollAxis& b) {
  return a.maximum == b.maximum && a.page == b.page && a.position == b.position;
}

// After the paint: the bars that the content needs are shown with their ranges, the
// others hidden.
void updateScrollBars(HWND window) {
  ListViewState& state = listOf(window).state;
  const bool verticalWasShown = state.vertical.barShown;
  const bool horizontalWasShown = state.horizontal.barShown;
  const bool horizontalMoved = endListPaint(state);
  if (state.vertical.barShown != verticalWasShown) ShowScrollBar(window, SB_VERT, state.vertical.barShown);
  if (state.horizontal.barShown != horizontalWasShown)
    ShowScrollBar(window, SB_HORZ, state.horizontal.barShown);
  // A bar is given its numbers only when they changed or it was just shown: each call
  // redraws the bar, which costs more than the rest of a paint under Wine.
  ListViewShared& list = listOf(window);
  if (state.vertical.barShown && (!verticalWasShown || !sameNumbers(list.verticalSet, state.vertical))) {
    setScrollInfo(window, SB_VERT, state.vertical);
    list.verticalSet = state.vertical;
  }
  if (state.horizontal.barShown && (!horizontalWasShown || !sameNumbers(list.horizontalSet, state.horizontal))) {
    setScrollInfo(window, SB_HORZ, state.horizontal);
    list.horizontalSet = state.horizontal;
  }
  if (horizontalMoved) {
    setScrollPosition(window, SB_HORZ, state.horizontal.position);
    InvalidateRect(window, nullptr, TRUE);
  }
}

// The name tip's tool, with `text` (null: none).
TTTOOLINFOW tipTool(HWND client, const std::u16string* text) {
  TTTOOLINFOW tool = {};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  tool.hwnd = client;
  tool.uId = kTipTool;
  tool.lpszText = text ? const_cast<wchar_t*>(wide(*text)) : const_cast<wchar_t*>(L"");
  return tool;
}

void hideTip(ListViewShared& list) {
  if (list.tipEntry == SIZE_MAX) return;
  list.tipEntry = SIZE_MAX;
  if (!list.tip) return;
  TTTOOLINFOW tool = tipTool(list.client, nullptr);
  SendMessageW(list.tip, TTM_TRACKACTIVATE, FALSE, LPARAM(&tool));
}

// Shows the whole name of `hit`'s detection just below its row, from the name's left.
void showTip(HWND window, const ListHit& hit) {
  ListViewShared& list = listOf(window);
  if (!list.tip || list.tipEntry == hit.entry) return;
  const std::u16string& name = list.rows.entry(hit.entry).name();
  TTTOOLINFOW tool = tipTool(window, &name);
  SendMessageW(list.tip, TTM_UPDATETIPTEXTW, 0, LPARAM(&tool));
  POINT at = {kNameLeft, rowTop(list.state, hit.row) + kListRowHeight + 1};
  ClientToScreen(window, &at);
  SendMessageW(list.tip, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
  SendMessageW(list.tip, TTM_TRACKACTIVATE, TRUE, LPARAM(&tool));
  list.tipEntry = hit.entry;
}

// Asks for a report when the pointer rests (WM_MOUSEHOVER) and when it leaves.
void armHover(HWND window) {
  TRACKMOUSEEVENT track = {};
  track.cbSize = sizeof track;
  track.dwFlags = TME_HOVER | TME_LEAVE;
  track.hwndTrack = window;
  track.dwHoverTime = HOVER_DEFAULT;
  if (TrackMouseEvent(&track)) listOf(window).hoverArmed = true;
}

// The pointer moved: a tip stays only while it is over the name it shows; over another
// cut name the next rest shows that one.
void onMouseMove(HWND window, int32_t x, int32_t y) {
  ListViewShared& list = listOf(window);
  const ListHit hit = hitAt(window, x, y);
  const bool onCutName = hit.part == ListPart::Name && hit.nameClipped;
  if (!onCutName || hit.entry != list.tipEntry) hideTip(list);
  if (onCutName && list.tipEntry == SIZE_MAX && !list.hoverArmed) armHover(window);
}

void onMouseHover(HWND window, int32_t x, int32_t y) {
  listOf(window).hoverArmed = false;
  const ListHit hit = hitAt(window, x, y);
  if (hit.part == ListPart::Name && hit.nameClipped) showTip(window, hit);
}

void onMouseLeave(HWND window) {
  ListViewShared& list = listOf(window);
  list.hoverArmed = false;
  hideTip(list);
}

// The encyclopedia page of a detection; a failed attempt is made once more.
void openEncyclopediaPage(const ListViewShared& list, const Detection& d) {
  const ListViewSkin& skin = list.skin;
  openWithOneRetry(systemShellOpen(), encyclopediaAddress(skin.encyclopediaBase, skin.langId, d.source(), d.name()));
}

// A click is the left button going up: on a drawn name it opens the name's encyclopedia
// page (a failed attempt is made once more; what the second gives is not looked at), on
// a box it opens or closes the block. Anywhere else, the detail text included, nothing.
void onButtonUp(HWND window, int32_t x, int32_t y) {
  ListViewShared& list = listOf(window);
  const ListHit hit = hitAt(window, x, y);
  hideTip(list);
  if (hit.part == ListPart::Name) {
    openEncyclopediaPage(list, list.rows.entry(hit.entry));
  } else if (hit.part == ListPart::Box) {
    Detection& d = list.rows.entry(hit.entry);
    setDetectionExpanded(list, d, !d.expanded);
  }
}

// The hand over a drawn name, the arrow elsewhere in the client.
bool onSetCursor(HWND window) {
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(window, &p);
  const bool onName = hitAt(window, p.x, p.y).part == ListPart::Name;
  SetCursor(LoadCursorW(nullptr, onName ? IDC_HAND : IDC_ARROW));
  return true;
}

void onPaint(HWND window) {
  // During a divider drag the rows keep still; the drag's end repaints them. The scan's
  // pending repaint is taken before drawing, so a hit landing meanwhile asks again.
  const bool draw = !listOf(window).state.dragging;
  {
    PaintScope paint(window);
    if (draw && listOf(window).pendingViews) listOf(window).pendingViews->take(kDetectionListView);
    if (draw) paintRows(window, paint.dc());
  }
  if (draw) updateScrollBars(window);
  announceCurrentDetection(listOf(window));
}

void onScroll(HWND window, int bar, int32_t request) {
  ListViewState& state = listOf(window).state;
  ListScrollAxis& axis = bar == SB_VERT ? state.vertical : state.horizontal;
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS | SIF_TRACKPOS;
  GetScrollInfo(window, bar, &info);
  int32_t position = 0;
  hideTip(listOf(window));
  if (applyScrollRequest(axis, request, bar == SB_VERT ? 1 : kListHorizontalStep, info.nPos, info.nTrackPos,
                         position))
    setScrollPosition(window, bar, position);
  InvalidateRect(window, nullptr, TRUE);
}

void onWheel(HWND window, int32_t delta) {
  int32_t position = 0;
  if (applyWheel(listOf(window).state, delta, position)) {
    hideTip(listOf(window));
    setScrollPosition(window, SB_VERT, position);
    InvalidateRect(window, nullptr, TRUE);
  }
}

// The current detection becomes `entry`; the list scrolls to show it and repaints.
void makeCurrent(HWND window, size_t entry) {
  ListViewShared& list = listOf(window);
  list.current = entry;
  const int32_t position =
      positionShowing(list.rows, entry, list.state.vertical.position, list.state.vertical.page);
  if (position != list.state.vertical.position) {
    hideTip(list);
    setScrollPosition(window, SB_VERT, position);
  }
  InvalidateRect(window, nullptr, TRUE);
}

void onKey(HWND window, WPARAM key, LPARAM lParam) {
  ListViewShared& list = listOf(window);
  const KeyCommand command = onControlKey(window, KeyKind::List, key, lParam);
  if (command == KeyCommand::None || list.rows.size() == 0) return;
  const size_t current = std::min(list.current, list.rows.size() - 1);
  Detection& d = list.rows.entry(current);
  auto move = [&](ListMove how) {
    makeCurrent(window, movedDetection(list.rows, current, how, list.state.vertical.page));
  };
  switch (command) {
    case KeyCommand::ListUp: move(ListMove::Up); break;
    case KeyCommand::ListDown: move(ListMove::Down); break;
    case KeyCommand::ListPageUp: move(ListMove::PageUp); break;
    case KeyCommand::ListPageDown: move(ListMove::PageDown); break;
    case KeyCommand::ListFirst: move(ListMove::First); break;
    case KeyCommand::ListLast: move(ListMove::Last); break;
    case KeyCommand::ListOpen:
      if (!(lParam & (1 << 30))) openEncyclopediaPage(list, d);
      break;
    case KeyCommand::ListToggle: setDetectionExpanded(list, d, !d.expanded); break;
    case KeyCommand::ListExpand: setDetectionExpanded(list, d, true); break;
    case KeyCommand::ListCollapse: setDetectionExpanded(list, d, false); break;
    default: break;
  }
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) keepListOf(window, lParam);
  switch (message) {
    case WM_PAINT:
      onPaint(window);
      return 0;
    case WM_KEYDOWN:
      onKey(window, wParam, lParam);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      onControlFocus(window, message == WM_SETFOCUS);
      InvalidateRect(window, nullptr, TRUE);
      break;
    case WM_VSCROLL:
      onScroll(window, SB_VERT, LOWORD(wParam));
      return 0;
    case WM_HSCROLL:
      onScroll(window, SB_HORZ, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      onWheel(window, GET_WHEEL_DELTA_WPARAM(wParam));
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT && onSetCursor(window)) return TRUE;
      break;
    case WM_MOUSEMOVE:
      onMouseMove(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_MOUSEHOVER:
      onMouseHover(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_MOUSELEAVE:
      onMouseLeave(window);
      return 0;
    case WM_LBUTTONUP:
      onButtonUp(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_GETOBJECT: {
      LRESULT object = 0;
      if (answerGetObject(window, wParam, lParam, describeList, object)) return object;
      break;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The tooltip that shows cut names whole: one tracked tool, placed by the list. Its
// text is a detection's name, so '&' is shown, not taken as a mnemonic; a name wider
// than the list wraps. Null when the common controls could not make it.
HWND createNameTip(HWND client, int32_t maxWidth) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, client, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  if (!tip) return nullptr;
  TTTOOLINFOW tool = tipTool(client, nullptr);
  SendMessageW(tip, TTM_ADDTOOLW, 0, LPARAM(&tool));
  SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, maxWidth);
  return tip;
}

}  // namespace

void showDetectionList(ListViewShared& list, DetectionList* detections) {
  hideTip(list);
  list.detections = detections;
  list.rows.reset(detections);
  list.current = 0;
  if (list.client) InvalidateRect(list.client, nullptr, TRUE);
}

void setDetectionExpanded(ListViewShared& list, Detection& detection, bool expanded) {
  if (detection.expanded == expanded) return;
  detection.expanded = expanded;
  list.rows.markExpandedChanged();
  if (list.client) InvalidateRect(list.client, nullptr, TRUE);
}

const Detection* listCurrentDetection(const ListViewShared& list) {
  if (!list.rows.size()) return nullptr;
  return &list.rows.entry(std::min(list.current, list.rows.size() - 1));
}

AccessFacts describeList(HWND window) {
  const ListViewShared& list = listOf(window);
  AccessFacts facts;
  facts.role = AccessRole::List;
  facts.name = detectionSpokenName(list.skin.strings, listCurrentDetection(list));
  facts.focusable = true;
  return facts;
}

void announceCurrentDetection(ListViewShared& list) {
  const Detection* current = listCurrentDetection(list);
  if (current == list.spokenCurrent) return;
  list.spokenCurrent = current;
  announceNameChange(list.client);
}

HWND createCustomListViewClient(ListViewShared& list, HBRUSH background) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // The program's list brush, made at start-up; a host without one gets its own, which
  // the class keeps once registered.
  Brush made(background ? nullptr : CreateSolidBrush(list.skin.backgroundColor));
  WindowClassSettings classSettings{kClassName, windowProc};
  classSettings.style |= CS_SAVEBITS;
  classSettings.background = made ? made.get() : background;
  if (registerWindowClass(classSettings)) made.release();
  list.state = initialListViewState(list.skin.place.width, list.skin.place.height);
  list.client = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 1,
                                kListHeaderHeight, list.state.clientWidth, list.state.clientHeight, list.frame,
                                nullptr, instance, &list);
  if (!list.client) return nullptr;
  // Both bars start with empty ranges; SIF_DISABLENOSCROLL leaves them shown (disabled),
  // so the first paint hides them unless the content needs them.
  ListScrollAxis horizontal = list.state.horizontal;
  horizontal.page = list.state.clientWidth;
  setScrollInfo(list.client, SB_VERT, list.state.vertical);
  setScrollInfo(list.client, SB_HORZ, horizontal);
  list.state.vertical.barShown = true;
  list.state.horizontal.barShown = true;
  if (!list.tip) list.tip = createNameTip(list.client, list.skin.place.width);
  return list.client;
}

}  // namespace vorunda
