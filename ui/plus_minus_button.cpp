// PlusMinusButton: the box beside a detection's first line in the results list; a click
// shows or hides the detection's locations.
#include <windows.h>

#include "ui/list_view.h"
#include "ui/list_view_shared.h"

namespace vorunda {
namespace {

const wchar_t kClassName[] = L"PlusMinusButton";

void onPaint(HWND window) {
  const ListViewSkin& skin = listViewShared().skin;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (const Detection* d = detectionOfControl(window)) {
    const SkinImage& image = d->expanded ? skin.minusBox : skin.plusBox;
    copyImage(dc, image, image.width, image.height);
  }
  EndPaint(window, &ps);
}

void onClick(HWND window) {
  Detection* d = detectionOfControl(window);
  if (!d) return;
  d->expanded = !d->expanded;
  InvalidateRect(window, nullptr, TRUE);
  if (HWND client = listViewShared().client) InvalidateRect(client, nullptr, TRUE);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      onPaint(window);
      return 0;
    case WM_LBUTTONUP:
      onClick(window);
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND createPlusMinusButton(HWND client, const Detection& detection) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);
    registered = true;
  }
  return CreateWindowExW(0, kClassName, wide(detection.identifierText()), WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                         client, nullptr, instance, nullptr);
}

}  // namespace vorunda
