// CustomListView: the results list's frame, with the gradient header, its two column
// titles and the divider the user drags to move the detail column.
#include <windows.h>
#include <windowsx.h>

#include "ui/list_view.h"
#include "ui/list_view_shared.h"
#include "ui/skin_fonts.h"
#include "ui/skin_images.h"
#include "ui/window_class.h"

namespace vorunda {

// Returns the shared list state whose address keepListOf put in the window's user data. Both the
// frame's and the client's procedures store it on WM_NCCREATE, so every later message handler
// finds it.
ListViewShared& listOf(HWND window) {
  return *reinterpret_cast<ListViewShared*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// lpCreateParams is the `&list` passed as the last argument of CreateWindowExW. It is kept in the
// user data for listOf.
void keepListOf(HWND window, LPARAM creation) {
  const auto* created = reinterpret_cast<const CREATESTRUCTW*>(creation);
  SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(created->lpCreateParams));
}

// Starts from the WindowClassSettings defaults for this name and procedure, ORs in `extraStyle`,
// sets the cursor and returns whether registerWindowClass succeeded.
bool registerListClass(const wchar_t* className, WNDPROC procedure, UINT extraStyle,
                       const wchar_t* cursor) {
  WindowClassSettings classSettings{className, procedure};
  classSettings.style |= extraStyle;
  classSettings.cursor = cursor;
  return registerWindowClass(classSettings);
}

// Draws a two-vertex gradient from `from` at the rectangle's top-left to `to` at its bottom-right;
// `mode` chooses a horizontal or vertical blend. For example, a red channel of 0xFF becomes
// 0xFF00.
void fillGradient(HDC dc, const RECT& rect, COLORREF from, COLORREF to, ULONG mode) {
  // Each 8-bit channel goes into the high byte of the vertex's 16-bit channel.
  TRIVERTEX vertex[2] = {
      {rect.left, rect.top, COLOR16(GetRValue(from) << 8), COLOR16(GetGValue(from) << 8),
       COLOR16(GetBValue(from) << 8), 0},
      {rect.right, rect.bottom, COLOR16(GetRValue(to) << 8), COLOR16(GetGValue(to) << 8),
       COLOR16(GetBValue(to) << 8), 0}};
  // The rectangle's upper-left corner is vertex 0 and its lower-right corner is vertex 1.
  GRADIENT_RECT span = {0, 1};
  GradientFill(dc, vertex, 2, &span, 1, mode);
}

namespace {
COLORREF colorOf(const SkinColor& c) { return COLORREF(c.value()); }
}  // namespace

// Copies the skin's place, colours, fonts, images, strings and encyclopedia settings into the
// list's skin. The risk colour pairs go into slots 1 (low), 2 (medium) and 3 (high); slot 0 is
// left as `skin` already holds it, and paintBlock uses it for any risk above 3.
void fillListViewSkin(const SkinConfig& config, const UiStrings& strings, const AppSettings& settings,
                      const SkinFonts& fonts, const SkinImages& images, ListViewSkin& skin) {
  const SkinConfig::Colors& c = config.color;
  skin.place = config.rect.resultsListView;
  skin.edgeColor = colorOf(c.resultsListViewEdgeColor);
  skin.backgroundColor = colorOf(c.resultsListViewBackgroundColor);
  skin.headerColor1 = colorOf(c.resultsListViewHeaderColor1);
  skin.headerColor2 = colorOf(c.resultsListViewHeaderColor2);
  skin.riskColor1[1] = colorOf(c.resultsListViewLowRiskColor1);
  skin.riskColor2[1] = colorOf(c.resultsListViewLowRiskColor2);
  skin.riskColor1[2] = colorOf(c.resultsListViewMediumRiskColor1);
  skin.riskColor2[2] = colorOf(c.resultsListViewMediumRiskColor2);
  skin.riskColor1[3] = colorOf(c.resultsListViewHighRiskColor1);
  skin.riskColor2[3] = colorOf(c.resultsListViewHighRiskColor2);
  skin.nameColor = colorOf(config.font.listViewMalwareName.color);
  skin.riskColor = colorOf(config.font.listViewRisk.color);
  skin.locationsColor = colorOf(config.font.listViewLocations.color);
  skin.strings = strings.scanner;
    skin.headerFont = fonts.listViewHeader;
  skin.nameFont = fonts.listViewMalwareName;
  skin.riskFont = fonts.listViewRisk;
  skin.locationsFont = fonts.listViewLocations;
    skin.minusBox = images.minusBox;
  skin.plusBox = images.plusBox;
  skin.locationIcon = images.locationIcon;
  skin.encyclopediaBase = settings.services.encyclopediaBase;
  skin.langId = settings.langId;
}

namespace {

const wchar_t kClassName[] = L"CustomListView";

// The header band is rows 0–18. It gets a left-to-right gradient, then the frame, a line at y=19
// under the header, and the divider as a stroke from y=4 to y=16. The column titles are drawn
// last, over the gradient.
void onPaint(HWND window) {
  ListViewShared& list = listOf(window);
  const ListViewSkin& skin = list.skin;
  const int32_t width = skin.place.width, height = skin.place.height;
  const int32_t divider = list.state.dividerX;
  PaintScope paint(window);
  const HDC dc = paint.dc();

  fillGradient(dc, RECT{0, 0, width, 19}, skin.headerColor1, skin.headerColor2, GRADIENT_FILL_RECT_H);
  {
    SelectedObject pen(dc, list.edgePen);
    // Five points close the frame. The right and bottom edges sit at width-1 and height-1, so the
    // frame stays inside the window.
    const POINT frame[5] = {{0, 0}, {width - 1, 0}, {width - 1, height - 1}, {0, height - 1}, {0, 0}};
    Polyline(dc, frame, 5);
    MoveToEx(dc, 0, 19, nullptr);
    LineTo(dc, width - 1, 19);
    MoveToEx(dc, divider, 4, nullptr);
    LineTo(dc, divider, 16);
  }
  {
    // A background-coloured line one pixel right of the divider runs beside the edge-coloured one.
    SelectedObject pen(dc, list.backgroundPen);
    MoveToEx(dc, divider + 1, 4, nullptr);
    LineTo(dc, divider + 1, 16);
  }
  {
    SelectedObject font(dc, skin.headerFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    // The diagnosis title spans from x=8 to the divider; the details title starts 8 pixels past
    // it. With the divider at 200, details starts at 208.
    RECT diagnosis = {8, 2, divider, 19};
    DrawTextW(dc, wide(skin.strings.diagnosis), -1, &diagnosis, DT_SINGLELINE | DT_VCENTER);
    RECT details = {divider + 8, 2, width, 19};
    DrawTextW(dc, wide(skin.strings.details), -1, &details, DT_SINGLELINE | DT_VCENTER);
  }
}

// The cursor for header x: the sizing arrow on the divider's band and during a drag.
void setCursorFor(HWND window, int32_t x) {
  const ListViewState& state = listOf(window).state;
  const bool sizing = state.dragging || onDividerBand(state, x);
  SetCursor(LoadCursorW(nullptr, sizing ? IDC_SIZEWE : IDC_ARROW));
}

// The divider follows the mouse only during a drag. The cursor is set on every move, so it changes
// on entering or leaving the band.
void onMouseMove(HWND window, int32_t x) {
  ListViewShared& list = listOf(window);
  if (list.state.dragging) {
    list.state.dividerX = dividerFromMouse(x, list.skin.place.width);
    InvalidateRect(window, nullptr, TRUE);
  }
  setCursorFor(window, x);
}

// A drag starts only on the divider band. The capture keeps moves and the release arriving even
// outside the frame.
void onButtonDown(HWND window, int32_t x) {
  ListViewShared& list = listOf(window);
  if (!onDividerBand(list.state, x)) return;
  list.state.dragging = true;
  list.state.dividerX = dividerFromMouse(x, list.skin.place.width);
  SetCapture(window);
  InvalidateRect(window, nullptr, TRUE);
}

// Ends a drag: the header and the client, which kept still during it, are redrawn.
void endDrag(HWND window) {
  ListViewShared& list = listOf(window);
  list.state.dragging = false;
  InvalidateRect(window, nullptr, TRUE);
  if (list.client) InvalidateRect(list.client, nullptr, TRUE);
}

// endDrag runs before ReleaseCapture. The WM_CAPTURECHANGED that the release sends then finds
// `dragging` false, so the drag is not ended twice.
void onButtonUp(HWND window, int32_t x) {
  ListViewShared& list = listOf(window);
  if (!list.state.dragging) return;
  list.state.dividerX = dividerFromMouse(x, list.skin.place.width);
  endDrag(window);
  ReleaseCapture();
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The list is stored before the switch, so no handler reads the user data before it is set.
  if (message == WM_NCCREATE) keepListOf(window, lParam);
  switch (message) {
    case WM_PAINT:
      onPaint(window);
      return 0;
    case WM_SETCURSOR:
      // Only the client area gets the divider cursor; borders and other hit areas keep default
      // processing.
      if (LOWORD(lParam) == HTCLIENT) {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(window, &p);
        setCursorFor(window, p.x);
        return TRUE;
      }
      break;
    case WM_MOUSEMOVE:
      onMouseMove(window, GET_X_LPARAM(lParam));
      return 0;
    case WM_LBUTTONDOWN:
      onButtonDown(window, GET_X_LPARAM(lParam));
      return 0;
    case WM_LBUTTONUP:
      onButtonUp(window, GET_X_LPARAM(lParam));
      return 0;
    case WM_GETOBJECT: {
      LRESULT object = 0;
      // When answerGetObject does not answer, the message falls through to default processing.
      if (answerGetObject(window, wParam, lParam, describeList, object)) return object;
      break;
    }
    case WM_CAPTURECHANGED:
      // The capture was taken away mid-drag (another window, a dialog): end the drag
      // where the divider is, or the client would never paint again.
      if (listOf(window).state.dragging && HWND(lParam) != window) endDrag(window);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// The skin is stored before the window is created. Pens are made only when missing, so a second
// call reuses the first ones.
HWND createCustomListView(HWND parent, ListViewShared& list, const ListViewSkin& skin) {
  list.skin = skin;
  // The registration result is ignored; if the class cannot be registered, the creation below
  // returns null.
  registerListClass(kClassName, windowProc, 0, IDC_ARROW);
  // `&list` becomes the creation data for keepListOf. WS_CLIPCHILDREN keeps the frame's painting
  // off the client child below the header.
  list.frame = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, skin.place.x,
                               skin.place.y, skin.place.width, skin.place.height, parent, nullptr,
                               GetModuleHandleW(nullptr), &list);
  if (!list.edgePen) list.edgePen = Pen(CreatePen(PS_SOLID, 1, skin.edgeColor));
  if (!list.backgroundPen) list.backgroundPen = Pen(CreatePen(PS_SOLID, 1, skin.backgroundColor));
  return list.frame;
}

}  // namespace vorunda
