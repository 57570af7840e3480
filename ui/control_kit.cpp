// The control kit's shared pieces.
#include "ui/control_kit.h"

#include "platform/win32/wide.h"
#include "ui/control_texts.h"
#include "ui/ui_state.h"
#include "ui/window_class.h"

namespace vorunda {

static_assert(DT_CENTER == kDrawCenter && DT_RIGHT == kDrawRight && DT_VCENTER == kDrawVCenter &&
                  DT_SINGLELINE == kDrawSingleLine && DT_LEFT == kDrawLeftTop,
              "the portable drawing flags are the Win32 ones");

HWND createControl(const wchar_t* className, WNDPROC procedure, ControlCursor cursor,
                   const SkinRect& place, const std::u16string& text, bool visible) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WindowClassSpec spec{className, procedure};
  spec.cursor = cursor == ControlCursor::Hand ? IDC_HAND : IDC_ARROW;
  registerWindowClass(spec);  // a failure shows as a failed creation
  return CreateWindowExW(0, className, wide(text), WS_CHILD | (visible ? WS_VISIBLE : 0), place.x,
                         place.y, place.width, place.height, mainWindow(), nullptr, instance,
                         nullptr);
}

void stretchImage(HDC dc, const SkinImage& image, int32_t width, int32_t height) {
  if (!image.dc) return;
  StretchBlt(dc, 0, 0, width, height, image.dc, 0, 0, image.width, image.height, SRCCOPY);
}

void copyImage(HDC dc, const SkinImage& image, int32_t width, int32_t height) {
  if (!image.dc) return;
  BitBlt(dc, 0, 0, width, height, image.dc, 0, 0, SRCCOPY);
}

void drawTextIn(HDC dc, const std::u16string& text, RECT box, UINT flags) {
  DrawTextW(dc, wide(text), int(text.size()), &box, flags);
}

RECT captionRect(const CaptionBox& box) { return RECT{box.x, box.y, box.width, box.height}; }

void drawCaption(HDC dc, const std::u16string& text, const CaptionBox& box) {
  drawTextIn(dc, text, captionRect(box), captionFlags(box.alignment));
}

RECT clientRect(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  return rect;
}

}  // namespace vorunda
