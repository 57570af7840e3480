// CustomListViewClient: the scrolling area of the results list. Each paint walks the
// whole detection list: a gradient block per detection, then its name link, detail text,
// plus/minus box and either its location lines or the "ViewDetails" line. Scrolling is
// by rows vertically and by 4 pixels sideways; the wheel moves one row per notch.
#include <windows.h>

#include <algorithm>

#include "ui/list_view.h"
#include "ui/list_view_shared.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

const wchar_t kClassName[] = L"CustomListViewClient";

// Flags of every text drawn from scan data: a '&' in a name or path is a character, not
// a mnemonic prefix.
constexpr UINT kLineFlags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;

bool overlapsClient(int32_t top, int32_t bottom, const RECT& client) {
  return bottom > client.top && top < client.bottom;
}

bool overlapsClient(const ListRect& r, const RECT& client) {
  return r.right > client.left && r.left < client.right && overlapsClient(r.top, r.bottom, client);
}

// The width of a location line in the locations' font (selected in `dc`). A location's
// text never changes and the font is the skin's for the whole run, so each line is
// measured once: every paint needs the widest expanded line, and measuring thousands of
// lines each time would make a long list's paint slower than a frame.
int32_t locationWidth(HDC dc, const DetectionLocation* location) {
  auto& widths = listViewShared().locationWidths;
  auto known = widths.find(location);
  if (known != widths.end()) return known->second;
  SIZE size = {0, 0};
  const std::u16string& text = location->text();
  GetTextExtentPoint32W(dc, wide(text), int(text.size()), &size);
  widths.emplace(location, int32_t(size.cx));
  return size.cx;
}

// Moves a control to `place` unless it is there already or it is outside the client
// both where it was and where it goes (then nobody can see or click it either way, and
// a list of a thousand detections would spend each paint moving hidden windows).
// The moves of one paint are made together (DeferWindowPos): the windows are then moved
// and their areas invalidated once, not one by one.
void placeControl(HDWP& moves, HWND control, ListRect& last, const ListRect& place, const RECT& client,
                  bool fresh) {
  if (!fresh && last == place) return;
  if (!fresh && !overlapsClient(last, client) && !overlapsClient(place, client)) return;
  if (moves)
    moves = DeferWindowPos(moves, control, nullptr, place.left, place.top, place.right - place.left,
                           place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
  if (!moves)  // the batch could not grow: move this one alone
    MoveWindow(control, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
  last = place;
}

void drawText(HDC dc, const std::u16string& text, const ListRect& r, UINT flags) {
  RECT rect = {r.left, r.top, r.right, r.bottom};
  DrawTextW(dc, wide(text), int(text.size()), &rect, flags);
}

void copyImageAt(HDC dc, const SkinImage& image, int32_t x, int32_t y) {
  if (image.dc) BitBlt(dc, x, y, image.width, image.height, image.dc, 0, 0, SRCCOPY);
}

void setScrollPosition(HWND window, int bar, int32_t position) {
  ListViewShared& list = listViewShared();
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

// The rows an entry takes, from one read of its location count (the scan thread may
// raise it meanwhile): the name row, then each location or the "ViewDetails" line.
uint32_t rowsOf(bool expanded, uint32_t locationCount) {
  return expanded ? 1 + locationCount : 2;
}

// Backgrounds first: each block's gradient reaches one row below the block, and the
// next block paints over that row. Only the gradients in sight are filled.
void paintBackgrounds(HDC dc, const DetectionList& detections, const ListViewState& state,
                      const ListViewSkin& skin, const RECT& client) {
  uint32_t row = 0;
  for (const Detection* d = detections.first(); d; d = d->next()) {
    const uint32_t rows = rowsOf(d->expanded, d->locationCount());
    const BlockLayout block = layoutBlock(state, row, rows, 0);
    if (overlapsClient(block.gradient.top, block.gradient.bottom, client)) {
      const uint32_t risk = uint32_t(d->risk()) <= 3 ? uint32_t(d->risk()) : 0;
      fillGradient(dc,
                   RECT{block.gradient.left, block.gradient.top, block.gradient.right, block.gradient.bottom},
                   skin.riskColor1[risk], skin.riskColor2[risk], GRADIENT_FILL_RECT_V);
    }
    row += rows;
  }
}

// What the walk over the blocks shares: where it draws, and the batch of control moves
// that is applied once at its end.
struct BlockPaint {
  HWND window;
  HDC dc;
  RECT client;
  ListViewShared& list;
  HDWP moves;
  bool placeAll;  // every control is placed, moved or not (the previous batch failed)
};

// The block's layout for the scroll position, with its name link placed (created when
// the detection is new). The name is measured only where its row is or was in sight:
// its width moves nothing else.
BlockLayout placeNameLink(BlockPaint& paint, Detection& d, ListChildPlaces& places, uint32_t row,
                          uint32_t rows, bool nameRowShown) {
  const ListViewSkin& skin = paint.list.skin;
  int32_t nameWidth = places.link.right - places.link.left - 4;
  bool freshLink = paint.placeAll;
  if (!d.linkWindow) {
    d.linkWindow = uintptr_t(createMalwareLinkStatic(paint.window, d));
    freshLink = true;
  }
  if (nameRowShown || overlapsClient(places.link.top, places.link.bottom, paint.client) || freshLink) {
    SelectedObject font(paint.dc, skin.nameFont);
    RECT measured = {0, 0, 0, 0};
    DrawTextW(paint.dc, wide(d.name()), int(d.name().size()), &measured,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    nameWidth = measured.right - measured.left;
  }
  const BlockLayout block = layoutBlock(paint.list.state, row, rows, nameWidth);
  placeControl(paint.moves, HWND(d.linkWindow), places.link, block.link, paint.client, freshLink);
  return block;
}

// "3 malware traces - medium risk" beside the name, in the risk font and colour; the
// locations' colour is put back for the lines below.
void drawDetailText(const BlockPaint& paint, const Detection& d, uint32_t locationCount,
                    const BlockLayout& block) {
  const ListViewSkin& skin = paint.list.skin;
  SelectedObject font(paint.dc, skin.riskFont);
  SetTextColor(paint.dc, skin.riskColor);
  drawText(paint.dc, detectionDetailText(skin.strings, d.source(), locationCount, d.risk()), block.detail,
           kLineFlags);
  SetTextColor(paint.dc, skin.locationsColor);
}

void placePlusBox(BlockPaint& paint, Detection& d, ListChildPlaces& places, const BlockLayout& block) {
  const ListViewSkin& skin = paint.list.skin;
  bool freshBox = paint.placeAll;
  if (!d.plusMinusWindow) {
    d.plusMinusWindow = uintptr_t(createPlusMinusButton(paint.window, d));
    freshBox = true;
  }
  const ListRect box = {block.plusMinus.x, block.plusMinus.y, block.plusMinus.x + skin.plusBox.width,
                        block.plusMinus.y + skin.plusBox.height};
  placeControl(paint.moves, HWND(d.plusMinusWindow), places.box, box, paint.client, freshBox);
}

// The location lines of an expanded block from list row `row` on, at most
// `locationCount` of them. Every line is measured, seen or not: the widest one sets the
// horizontal range.
void paintLocationLines(const BlockPaint& paint, const Detection& d, uint32_t locationCount, uint32_t row) {
  ListViewState& state = paint.list.state;
  const ListViewSkin& skin = paint.list.skin;
  uint32_t drawn = 0;
  for (const DetectionLocation* l = d.firstLocation(); l && drawn < locationCount; l = l->next(), ++drawn) {
    const int32_t lineTop = rowTop(state, row + drawn);
    widenHorizontalMaximum(state, locationWidth(paint.dc, l));
    if (rowInSight(lineTop, paint.client)) {
      const ListPoint icon = locationIconAt(state, lineTop);
      copyImageAt(paint.dc, skin.locationIcon, icon.x, icon.y);
      drawText(paint.dc, l->text(), locationTextRect(state, lineTop), kLineFlags);
    }
  }
}

// One detection's block from list row `row` on: its name link and detail text, its
// plus/minus box, then its location lines or the "ViewDetails" line. Returns the rows
// it took.
uint32_t paintBlock(BlockPaint& paint, Detection& d, ListChildPlaces& places, uint32_t row) {
  const ListViewState& state = paint.list.state;
  const uint32_t count = d.locationCount();
  const uint32_t rows = rowsOf(d.expanded, count);
  const bool nameRowShown = rowInSight(rowTop(state, row), paint.client);
  const BlockLayout block = placeNameLink(paint, d, places, row, rows, nameRowShown);
  if (nameRowShown) drawDetailText(paint, d, count, block);
  placePlusBox(paint, d, places, block);
  if (d.expanded) {
    paintLocationLines(paint, d, count, row + 1);
  } else {
    const int32_t lineTop = rowTop(state, row + 1);
    if (rowInSight(lineTop, paint.client))
      drawText(paint.dc, paint.list.skin.strings.viewDetails, viewDetailsRect(state, lineTop), kLineFlags);
  }
  return rows;
}

// Applies the paint's moves together. A failed batch drops the moves queued in it: the
// next paint places every control.
void applyMoves(BlockPaint& paint) {
  if (paint.moves) {
    EndDeferWindowPos(paint.moves);
    return;
  }
  paint.list.places.clear();
  paint.list.placeAll = true;
  InvalidateRect(paint.window, nullptr, TRUE);
}

// The blocks in list order, each child control placed where its block is. The locations'
// font and colour stay selected for the whole walk (every expanded line is measured);
// the name and detail fonts are put in only for the rows in sight.
void paintBlocks(HWND window, HDC dc, const RECT& client, DetectionList& detections) {
  ListViewShared& list = listViewShared();
  SelectedObject locationsFont(dc, list.skin.locationsFont);
  SetTextColor(dc, list.skin.locationsColor);
  BlockPaint paint{window, dc, client, list, BeginDeferWindowPos(16), list.placeAll};
  list.placeAll = false;
  uint32_t row = 0;
  size_t index = 0;
  for (Detection* d = detections.first(); d; d = d->next(), ++index) {
    if (list.places.size() <= index) list.places.resize(index + 1);
    row += paintBlock(paint, *d, list.places[index], row);
  }
  applyMoves(paint);
}

// The rows of one paint, drawn into `dc`: the scroll position is settled for the rows
// there are, then the backgrounds and the blocks in sight are drawn.
void paintRows(HWND window, HDC dc) {
  ListViewShared& list = listViewShared();
  RECT client;
  GetClientRect(window, &client);
  DetectionList* detections = list.detections;
  const uint32_t rowCount = detections ? detections->rowCount() : 0;
  if (beginListPaint(list.state, client.right, client.bottom, rowCount))
    setScrollPosition(window, SB_VERT, list.state.vertical.position);
  if (!detections) return;
  SetBkMode(dc, TRANSPARENT);
  paintBackgrounds(dc, *detections, list.state, list.skin, client);
  paintBlocks(window, dc, client, *detections);
}

bool sameNumbers(const ListScrollAxis& a, const ListScrollAxis& b) {
  return a.maximum == b.maximum && a.page == b.page && a.position == b.position;
}

// After the paint: the bars that the content needs are shown with their ranges, the
// others hidden.
void updateScrollBars(HWND window) {
  ListViewState& state = listViewShared().state;
  const bool verticalWasShown = state.vertical.barShown;
  const bool horizontalWasShown = state.horizontal.barShown;
  const bool horizontalMoved = endListPaint(state);
  if (state.vertical.barShown != verticalWasShown) ShowScrollBar(window, SB_VERT, state.vertical.barShown);
  if (state.horizontal.barShown != horizontalWasShown)
    ShowScrollBar(window, SB_HORZ, state.horizontal.barShown);
  // A bar is given its numbers only when they changed or it was just shown: each call
  // redraws the bar, which costs more than the rest of a paint under Wine.
  ListViewShared& list = listViewShared();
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

void onPaint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  // During a divider drag the rows keep still; the drag's end repaints them. The scan's
  // pending repaint is taken before drawing, so a hit landing meanwhile asks again.
  const bool draw = !listViewShared().state.dragging;
  if (draw) pendingViews().take(kDetectionListView);
  if (draw) paintRows(window, dc);
  EndPaint(window, &ps);
  if (draw) updateScrollBars(window);
}

void onScroll(HWND window, int bar, int32_t request) {
  ListViewState& state = listViewShared().state;
  ListScrollAxis& axis = bar == SB_VERT ? state.vertical : state.horizontal;
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS | SIF_TRACKPOS;
  GetScrollInfo(window, bar, &info);
  int32_t position = 0;
  if (applyScrollRequest(axis, request, bar == SB_VERT ? 1 : kListHorizontalStep, info.nPos, info.nTrackPos,
                         position))
    setScrollPosition(window, bar, position);
  InvalidateRect(window, nullptr, TRUE);
}

void onWheel(HWND window, int32_t delta) {
  int32_t position = 0;
  if (applyWheel(listViewShared().state, delta, position)) {
    setScrollPosition(window, SB_VERT, position);
    InvalidateRect(window, nullptr, TRUE);
  }
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      onPaint(window);
      return 0;
    case WM_VSCROLL:
      onScroll(window, SB_VERT, LOWORD(wParam));
      return 0;
    case WM_HSCROLL:
      onScroll(window, SB_HORZ, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      onWheel(window, GET_WHEEL_DELTA_WPARAM(wParam));
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void showDetectionList(DetectionList* detections) {
  ListViewShared& list = listViewShared();
  list.detections = detections;
  list.places.clear();
  list.locationWidths.clear();
  if (list.client) InvalidateRect(list.client, nullptr, TRUE);
}

HWND createCustomListViewClient() {
  ListViewShared& list = listViewShared();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW | CS_SAVEBITS;
  wc.lpfnWndProc = windowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // The program's list brush, made at start-up; a host without one gets its own.
  HBRUSH made = uiBrushes().listBackground ? nullptr : CreateSolidBrush(list.skin.backgroundColor);
  wc.hbrBackground = made ? made : uiBrushes().listBackground;
  wc.lpszClassName = kClassName;
  if (!RegisterClassExW(&wc) && made) DeleteObject(made);
  list.state = initialListViewState(list.skin.place.width, list.skin.place.height);
  list.client = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 1,
                                kListHeaderHeight, list.state.clientWidth, list.state.clientHeight, list.frame,
                                nullptr, instance, nullptr);
  if (!list.client) return nullptr;
  // Both bars start with empty ranges; SIF_DISABLENOSCROLL leaves them shown (disabled),
  // so the first paint hides them unless the content needs them.
  ListScrollAxis horizontal = list.state.horizontal;
  horizontal.page = list.state.clientWidth;
  setScrollInfo(list.client, SB_VERT, list.state.vertical);
  setScrollInfo(list.client, SB_HORZ, horizontal);
  list.state.vertical.barShown = true;
  list.state.horizontal.barShown = true;
  return list.client;
}

}  // namespace vorunda
