// ScanningStatic: the scan line's caption on a white ground; hidden until Start.
#include "ui/control_kit.h"
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/skin_fonts.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

void onPaint(HWND window, HDC dc) {
  RECT update{};
  GetClipBox(dc, &update);
  FillRect(dc, &update, uiBrushes().white);
  FontGroup group(dc, skinFonts().scanning, skinConfig().font.scanning);
  drawTextIn(dc, uiStrings().scanner.scanning, clientRect(window), kDrawSingleLine | kDrawVCenter);
}

constexpr ControlBehaviour kBehaviour{onPaint, nullptr, ClickOn::ButtonUp, true};

}  // namespace

HWND createScanningStatic() {
  return createControl(L"ScanningStatic", controlWindowProc<kBehaviour>, ControlCursor::Arrow,
                       skinConfig().rect.scanningStatic, uiStrings().scanner.scanning, false);
}

}  // namespace vorunda
