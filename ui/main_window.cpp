// The main window and the message loop.
#include "ui/main_window.h"

#include "platform/win32/wide.h"
#include "ui/control_kit.h"
#include "ui/skin_images.h"
#include "ui/startup_window.h"
#include "ui/program_context.h"
#include "ui/taskbar_link.h"
#include "ui/window_class.h"
#include "ui/window_pages.h"

namespace vorunda {

const wchar_t kMainWindowClass[] = L"Quorvex";

namespace {

UINT taskbarButtonCreated = 0;

// A fresh taskbar list each time the shell (re-)creates the taskbar button; the one it
// replaces is released.
void onTaskbarButtonCreated(ProgramContext& context) {
  TaskbarLink& link = *context.taskbar;
  if (!link.com) link.com.emplace();  // COM once for this thread, kept while the list is
  ComPtr<ITaskbarList3> list;
  CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                   list.out());
  if (list) list->HrInit();
  link.list = std::move(list);
}

LRESULT onCreate(const ProgramContext& context) {
  if (context.settings.isWindows7) taskbarButtonCreated = RegisterWindowMessageW(L"TaskbarButtonCreated");
  return 0;
}

LRESULT onPaint(HWND window, const ProgramContext& context) {
  PaintScope paint(window);
  const SkinImage& main = context.images.main;
  if (main.dc) BitBlt(paint.dc(), 0, 0, 800, 575, main.dc, 0, 0, SRCCOPY);
  return 0;
}

// A press on the background moves the window, as a press on a caption would.
LRESULT onLeftButtonDown(HWND window) {
  SendMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
  return 0;
}

// Every wheel message that reaches the main window scrolls the results list.
LRESULT onMouseWheel(const ProgramContext& context, WPARAM wParam, LPARAM lParam) {
  if (HWND client = context.controls[Control::CustomListViewClient])
    SendMessageW(client, WM_MOUSEWHEEL, wParam, lParam);
  return 0;
}

}  // namespace

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The program's context comes as the creation data and stays as the window's user data,
  // where every window of the program finds it (contextOf).
  if (message == WM_NCCREATE) {
    const auto* created = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(created->lpCreateParams));
  }
  auto* context = reinterpret_cast<ProgramContext*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!context) return DefWindowProcW(window, message, wParam, lParam);
  if (taskbarButtonCreated != 0 && message == taskbarButtonCreated && context->settings.isWindows7)
    onTaskbarButtonCreated(*context);
  if (message == bringForwardMessage()) {  // a second start of the program
    onBringForwardRequest();
    return 0;
  }
  switch (message) {
    case WM_CREATE: return onCreate(*context);
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_PAINT: return onPaint(window, *context);
    case WM_LBUTTONDOWN: return onLeftButtonDown(window);
    case WM_MOUSEWHEEL: return onMouseWheel(*context, wParam, lParam);
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

bool registerMainWindowClass(HINSTANCE instance) {
  WindowClassSettings classSettings{kMainWindowClass, MainWindowProc};
  classSettings.icon = LoadIconW(instance, MAKEINTRESOURCEW(100));
  classSettings.background = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  classSettings.instance = instance;
  return registerWindowClass(classSettings);
}

bool createMainWindow(ProgramContext& context, HINSTANCE instance, int x, int y) {
  context.mainWindow = CreateWindowExW(0, kMainWindowClass, wide(context.strings.scanner.windowTitle),
                                       WS_POPUP, x, y, 800, 575, nullptr, nullptr, instance, &context);
  createStartPageControls(context);
  return context.mainWindow != nullptr;
}

int runMessageLoop() {
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return int(message.wParam);
}

}  // namespace vorunda
