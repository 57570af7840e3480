// PlusMinusButton: the box beside a detection's first line in the results list; a click
// shows or hides the detection's locations.
#include <windows.h>

#include "ui/list_view.h"
#include "ui/list_view_shared.h"

namespace vorunda {
namespace {

const wchar_t kClassName[] = L"PlusMinusButton";

void onPaint(HWND window, HDC dc) {
  const Detection* d = detectionOfControl(window);
  if (!d) return;
  const ListViewSkin& skin = listViewShared().skin;
  const SkinImage& image = d->expanded ? skin.minusBox : skin.plusBox;
  copyImage(dc, image, image.width, image.height);
}

void onClick(HWND window) {
  Detection* d = detectionOfControl(window);
  if (!d) return;
  d->expanded = !d->expanded;
  InvalidateRect(window, nullptr, TRUE);
  if (HWND client = listViewShared().client) InvalidateRect(client, nullptr, TRUE);
}

constexpr ControlBehaviour kBehaviour{onPaint, onClick, ClickOn::ButtonUp, true};

}  // namespace

HWND createPlusMinusButton(HWND client, const Detection& detection) {
  return createDetectionControl(client, detection, kClassName, controlWindowProc<kBehaviour>, 0,
                                IDC_ARROW);
}

}  // namespace vorunda
