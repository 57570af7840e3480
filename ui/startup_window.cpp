// The start-up window, the single running copy and the bringing forward of the first copy.
#include "ui/startup_window.h"

#include "platform/win32/wide.h"
#include "ui/control_kit.h"
#include "ui/main_window.h"
#include "ui/window_class.h"

namespace vorunda {
namespace {

constexpr wchar_t kStartupWindowClass[] = L"QuorvexStartup";
constexpr wchar_t kRunningCopyMutex[] = L"Local\\Vorunda.RunningCopy";
constexpr int kProgramIcon = 100;

// The window's layout, in pixels of its client area.
constexpr int kWidth = 420, kHeight = 132;
constexpr int kIconSize = 48, kMargin = 20;
constexpr int kTextX = kMargin + kIconSize + 16;
constexpr int kButtonWidth = 100, kButtonHeight = 28;

Font messageFont(int heightPercent, int weight) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  LOGFONTW font{};
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    font = metrics.lfMessageFont;
  } else {
    font.lfHeight = -12;
    lstrcpyW(font.lfFaceName, L"Tahoma");
  }
  font.lfHeight = font.lfHeight * heightPercent / 100;
  font.lfWeight = weight;
  return Font(CreateFontIndirectW(&font));
}

HWND createChild(HWND parent, const wchar_t* className, const std::u16string& text, DWORD style,
                 int x, int y, int width, int height, int id, HFONT font) {
  HWND child = CreateWindowExW(0, className, wide(text), WS_CHILD | WS_VISIBLE | style, x, y,
                               width, height, parent, reinterpret_cast<HMENU>(INT_PTR(id)),
                               nullptr, nullptr);
  if (child && font) SendMessageW(child, WM_SETFONT, WPARAM(font), FALSE);
  return child;
}

// EnumThreadWindows' callback (a named function: the 32-bit build needs its stdcall
// convention, which a lambda does not have): takes the first visible, enabled window.
BOOL CALLBACK takeActionableWindow(HWND window, LPARAM result) {
  if (!IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
  *reinterpret_cast<HWND*>(result) = window;
  return FALSE;
}

// The window of `thread` the user can act on: the topmost visible, enabled top-level
// window (a prompt disables the window that owns it); null when there is none.
HWND actionableWindowOf(DWORD thread) {
  HWND found = nullptr;
  EnumThreadWindows(thread, takeActionableWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Raises the window of `thread` the user can act on, after restoring the main window
// when it is minimised.
void raiseThreadWindows(DWORD thread) {
  HWND main = FindWindowW(kMainWindowClass, nullptr);
  if (main && IsIconic(main)) ShowWindow(main, SW_RESTORE);
  HWND target = actionableWindowOf(thread);
  if (!target) return;
  if (IsIconic(target)) ShowWindow(target, SW_RESTORE);
  SetWindowPos(target, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(target);
}

}  // namespace

UINT bringForwardMessage() {
  static const UINT message = RegisterWindowMessageW(L"Vorunda.BringForward");
  return message;
}

void onBringForwardRequest() { raiseThreadWindows(GetCurrentThreadId()); }

bool StartupWindow::create(const StartupWindowTexts& texts) {
  WindowClassSettings classSettings{kStartupWindowClass, procedure};
  classSettings.style = 0;
  classSettings.icon = LoadIconW(instance_, MAKEINTRESOURCEW(kProgramIcon));
  classSettings.background = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  classSettings.instance = instance_;
  registerWindowClass(classSettings);  // a failure shows as a failed creation

  RECT frame{0, 0, kWidth, kHeight};
  const DWORD style = WS_POPUP | WS_BORDER;
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_APPWINDOW);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  window_ = CreateWindowExW(WS_EX_APPWINDOW, kStartupWindowClass, wide(texts.title), style,
                            (desktop.right - desktop.left - width) / 2,
                            (desktop.bottom - desktop.top - height) / 2, width, height, nullptr,
                            nullptr, instance_, this);
  if (!window_) return false;

  textFont_ = messageFont(100, FW_NORMAL);
  nameFont_ = messageFont(160, FW_BOLD);
  icon_ = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON,
                                        kIconSize, kIconSize, LR_DEFAULTCOLOR));
  createChild(window_, L"STATIC", texts.programName, SS_LEFT | SS_NOPREFIX, kTextX, kMargin - 2,
              kWidth - kTextX - kMargin, 28, -1, nameFont_);
  createChild(window_, L"STATIC", texts.waitingFor, SS_LEFT | SS_NOPREFIX, kTextX,
              kMargin + 30, kWidth - kTextX - kMargin, 20, -1, textFont_);
  HWND cancel = createChild(window_, L"BUTTON", texts.cancel,
                            WS_TABSTOP | BS_DEFPUSHBUTTON, kWidth - kMargin - kButtonWidth,
                            kHeight - 14 - kButtonHeight, kButtonWidth, kButtonHeight, IDCANCEL,
                            textFont_);
  SetFocus(cancel);
  return true;
}

bool StartupWindow::show(const StartupWindowTexts& texts) {
  if (!window_ && !create(texts)) return false;
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  if (HWND cancel = GetDlgItem(window_, IDCANCEL)) SetFocus(cancel);
  UpdateWindow(window_);
  return true;
}

void StartupWindow::hide() {
  if (window_) ShowWindow(window_, SW_HIDE);
}

void StartupWindow::destroy() {
  if (window_) DestroyWindow(window_);
  window_ = nullptr;
  textFont_.reset();
  nameFont_.reset();
  if (icon_) DestroyIcon(icon_);
  icon_ = nullptr;
}

bool StartupWindow::waitFor(HANDLE done) {
  cancelled_ = false;
  for (;;) {
    const DWORD woke =
        MsgWaitForMultipleObjectsEx(1, &done, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woke == WAIT_OBJECT_0) return !cancelled_;
    if (woke != WAIT_OBJECT_0 + 1) return false;  // the wait itself failed: give up on it
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      // Escape cancels wherever the focus is; Tab, Enter and Space work as in a dialog.
      if (window_ && message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
        cancelled_ = true;
        continue;
      }
      if (window_ && IsDialogMessageW(window_, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (cancelled_) return false;
  }
}

void StartupWindow::onPaint(HWND window) {
  PaintScope paint(window);
  if (icon_)
    DrawIconEx(paint.dc(), kMargin, kMargin, icon_, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
}

LRESULT CALLBACK StartupWindow::procedure(HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* created = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(created->lpCreateParams));
  }
  auto* self = reinterpret_cast<StartupWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == bringForwardMessage()) {
    onBringForwardRequest();
    return 0;
  }
  switch (message) {
    case WM_PAINT:
      if (self) self->onPaint(window);
      else ValidateRect(window, nullptr);
      return 0;
    case WM_CTLCOLORSTATIC:  // the texts on the window's white
      SetBkColor(HDC(wParam), RGB(255, 255, 255));
      return LRESULT(GetStockObject(WHITE_BRUSH));
    case WM_COMMAND:  // the one button is Cancel; Enter on it arrives as IDOK or IDCANCEL
      if (self && (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK)) self->cancelled_ = true;
      return 0;
    case WM_CLOSE:
      if (self) self->cancelled_ = true;
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool claimRunningCopy() {
  // The handle is kept for the life of the process: the system releases the claim when the
  // process ends, however it ends.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kRunningCopyMutex);
  return !(mutex && GetLastError() == ERROR_ALREADY_EXISTS);
}

void bringRunningCopyForward() {
  for (int attempt = 0; attempt < 30; ++attempt) {
    HWND anchor = FindWindowW(kMainWindowClass, nullptr);
    if (!anchor) anchor = FindWindowW(kStartupWindowClass, nullptr);
    if (anchor) {
      // This start is what the user just did, so it may hand the foreground on: it lets
      // the running copy take it and raises that copy's window itself; the running copy
      // is also asked to raise its window, which works where raising another process's
      // window does not (Wine without a window manager).
      DWORD process = 0;
      const DWORD thread = GetWindowThreadProcessId(anchor, &process);
      AllowSetForegroundWindow(process);
      raiseThreadWindows(thread);
      PostMessageW(anchor, bringForwardMessage(), 0, 0);
      return;
    }
    Sleep(100);
  }
}

}  // namespace vorunda
