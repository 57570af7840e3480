// The keyboard focus and its marks on the real windows.
#include "ui/keyboard_focus.h"

#include <optional>

#include "ui/control_kit.h"
#include "ui/controls/control_table.h"
#include "ui/exit_page.h"
#include "ui/gdi_owners.h"
#include "ui/program_context.h"

namespace vorunda {
namespace {

static_assert(keys::kTab == VK_TAB && keys::kReturn == VK_RETURN && keys::kEscape == VK_ESCAPE &&
                  keys::kSpace == VK_SPACE && keys::kPageUp == VK_PRIOR &&
                  keys::kPageDown == VK_NEXT && keys::kEnd == VK_END && keys::kHome == VK_HOME &&
                  keys::kLeft == VK_LEFT && keys::kUp == VK_UP && keys::kRight == VK_RIGHT &&
                  keys::kDown == VK_DOWN && keys::kAdd == VK_ADD &&
                  keys::kSubtract == VK_SUBTRACT && keys::kPlus == VK_OEM_PLUS &&
                  keys::kMinus == VK_OEM_MINUS,
              "the portable key codes are the Win32 ones");

// The control a window is, when it is one of the program's.
std::optional<Control> controlOf(const ProgramContext& context, HWND window) {
  if (!window) return std::nullopt;
  for (size_t k = 0; k < kControlCount; ++k)
    if (context.controls[Control(k)] == window) return Control(k);
  return std::nullopt;
}

// Which controls of the program exist and show.
std::function<bool(Control)> shownIn(const ProgramContext& context) {
  return [&context](Control control) {
    HWND window = context.controls[control];
    return window && IsWindowVisible(window);
  };
}

std::optional<Control> firstStop(const ProgramContext& context) {
  return nextFocusStop(context.state.pageState, std::nullopt, false, shownIn(context));
}

// The control drawn inside the mark together with the stop, when there is one.
std::optional<Control> markedWith(Control stop) {
  switch (stop) {
    case Control::HelpStatic: return Control::HelpButton;
    case Control::Radio1Static: return Control::Radio1;
    case Control::Radio2Static: return Control::Radio2;
    case Control::Radio3Static: return Control::Radio3;
    case Control::Radio4Static: return Control::Radio4;
    default: return std::nullopt;
  }
}

// The results list marks its current detection itself, inside the list: the scan line
// above it leaves no room for a frame around it.
bool marksItself(Control stop) { return stop == Control::CustomListViewClient; }

// A window's rectangle in the main window's client coordinates.
RECT placeInMain(const ProgramContext& context, HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  MapWindowPoints(nullptr, context.mainWindow, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The rectangle the mark of stop `control` frames.
RECT markRect(const ProgramContext& context, Control control) {
  RECT rect = placeInMain(context, context.controls[control]);
  if (auto with = markedWith(control)) {
    if (HWND other = context.controls[*with]) {
      const RECT second = placeInMain(context, other);
      UnionRect(&rect, &rect, &second);
    }
  }
  InflateRect(&rect, 3, 3);
  return rect;
}

// Repaints the ring a mark of stop `control` takes (the four edges, not what they frame).
void invalidateMark(const ProgramContext& context, Control control) {
  HWND main = context.mainWindow;
  if (!main || !context.controls[control] || marksItself(control)) return;
  const RECT r = markRect(context, control);
  const RECT edges[] = {{r.left, r.top, r.right, r.top + 1},
                        {r.left, r.bottom - 1, r.right, r.bottom},
                        {r.left, r.top, r.left + 1, r.bottom},
                        {r.right - 1, r.top, r.right, r.bottom}};
  for (const RECT& edge : edges) InvalidateRect(main, &edge, FALSE);
}

// A stop of the page that shows now, and shows itself.
bool isShownStop(const ProgramContext& context, Control control) {
  for (Control stop : focusStops(context.state.pageState))
    if (stop == control) return shownIn(context)(control);
  return false;
}

void focusControl(const ProgramContext& context, Control control) {
  if (HWND window = context.controls[control]) SetFocus(window);
}

// From now on the marks show; the focused control's mark is drawn at once.
void showMarks(ProgramContext& context) {
  if (context.focus.marksShown) return;
  context.focus.marksShown = true;
  if (auto focused = controlOf(context, GetFocus())) {
    invalidateMark(context, *focused);
    InvalidateRect(context.controls[*focused], nullptr, FALSE);
  }
}

void moveFocus(const ProgramContext& context, HWND window, bool backwards) {
  if (auto next = nextFocusStop(context.state.pageState, controlOf(context, window), backwards,
                                shownIn(context)))
    focusControl(context, *next);
}

// The choice after an arrow: chosen, and its label focused.
void moveChoice(ProgramContext& context, HWND window, bool forward) {
  const ControlRow* row = rowOf(window);
  const int number = movedChoice(row ? row->choice : context.state.exitChoice, forward);
  chooseExit(context, number);
  focusControl(context, choiceStop(number));
}

}  // namespace

KeyCommand onControlKey(HWND window, KeyKind kind, WPARAM virtualKey, LPARAM lParam) {
  ProgramContext& context = contextOf(window);
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const KeyCommand command = keyCommand(kind, context.state.pageState, uint32_t(virtualKey), shift);
  if (command == KeyCommand::None) return command;
  showMarks(context);
  switch (command) {
    case KeyCommand::NextStop: moveFocus(context, window, false); return KeyCommand::None;
    case KeyCommand::PreviousStop: moveFocus(context, window, true); return KeyCommand::None;
    case KeyCommand::Back: backFromExitPage(context); return KeyCommand::None;
    case KeyCommand::NextChoice: moveChoice(context, window, true); return KeyCommand::None;
    case KeyCommand::PreviousChoice: moveChoice(context, window, false); return KeyCommand::None;
    case KeyCommand::Activate:
      return (lParam & (1 << 30)) ? KeyCommand::None : KeyCommand::Activate;
    default: return command;
  }
}

void onControlFocus(HWND window, bool gained) {
  ProgramContext& context = contextOf(window);
  auto control = controlOf(context, window);
  if (!control) return;
  if (gained) context.focus.last = window;
  invalidateMark(context, *control);
}

void onMainWindowFocus(HWND main) {
  const ProgramContext& context = contextOf(main);
  auto last = controlOf(context, context.focus.last);
  if (last && isShownStop(context, *last)) {
    focusControl(context, *last);
    return;
  }
  if (auto first = firstStop(context)) focusControl(context, *first);
}

void focusPageStart(ProgramContext& context) {
  HWND main = context.mainWindow;
  auto first = firstStop(context);
  if (!main || !first) return;
  context.focus.last = context.controls[*first];
  if (GetActiveWindow() == main) focusControl(context, *first);
}

bool focusMarksShown(HWND window) { return contextOf(window).focus.marksShown; }

void drawFocusFrame(HWND window, HDC dc, const RECT& rect) {
  LOGBRUSH brush{BS_SOLID, COLORREF(contextOf(window).skin.font.help.color.value()), 0};
  Pen pen(ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &brush, 0, nullptr));
  SelectedObject selected(dc, pen.get());
  const POINT frame[5] = {{rect.left, rect.top},
                          {rect.right - 1, rect.top},
                          {rect.right - 1, rect.bottom - 1},
                          {rect.left, rect.bottom - 1},
                          {rect.left, rect.top}};
  Polyline(dc, frame, 5);
}

void paintFocusMark(HWND main, HDC dc) {
  if (!focusMarksShown(main)) return;
  const ProgramContext& context = contextOf(main);
  auto focused = controlOf(context, GetFocus());
  if (!focused || marksItself(*focused) || !isShownStop(context, *focused)) return;
  drawFocusFrame(main, dc, markRect(context, *focused));
}

void forgetFocus(HWND main) { contextOf(main).focus = {}; }

}  // namespace vorunda
