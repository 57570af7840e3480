// The yardstick of the window's start-up benchmark: the least a Win32 program does to
// show an 800 x 575 pop-up window (class, window, one white paint, message loop).
#include <windows.h>

namespace {

// Handles only painting, a left-button release and destruction; every other message goes to
// DefWindowProcW at the end.
LRESULT CALLBACK minimalProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      // Whitens the full 800 x 575 client area on every paint, whatever part needs repainting.
      PatBlt(dc, 0, 0, 800, 575, WHITENESS);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_LBUTTONUP:
      // Closing here sends WM_DESTROY, whose quit message ends the loop in WinMain.
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = minimalProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = L"MinimalWindow";
  if (!RegisterClassExW(&windowClass)) return 1;
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  // Centred on the desktop: on 1920 x 1080, x = (1920 - 800) / 2 = 560 and y = (1080 - 575) / 2 =
  // 252.
  HWND window = CreateWindowExW(0, L"MinimalWindow", L"MinimalWindow", WS_POPUP,
                                (desktop.right - 800) / 2, (desktop.bottom - 575) / 2, 800, 575,
                                nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, showCommand);
  UpdateWindow(window);
  MSG message;
  // GetMessageW returns 0 on WM_QUIT and -1 on error, so either ends the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
