// ScannedFileNameStatic: the item being scanned (then the online-lookup and finished
// texts) on a white ground, one line, clipped at the control's edge.
#include "ui/control_kit.h"
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/skin_fonts.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

void onPaint(HWND window, HDC dc) {
  pendingViews().take(kScannedItemView);
  RECT update{};
  GetClipBox(dc, &update);
  FillRect(dc, &update, uiBrushes().white);
  // Opaque on the white ground: the text cell's background is the default white.
  FontGroup group(dc, skinFonts().scannedFileName, skinConfig().font.scannedFileName, false);
  drawTextIn(dc, scanResults().progress.scannedItemText.get(), clientRect(window),
             kDrawSingleLine | kDrawVCenter);
}

constexpr ControlBehaviour kBehaviour{onPaint, nullptr, ClickOn::ButtonUp, true};

}  // namespace

HWND createScannedFileNameStatic() {
  return createControl(L"ScannedFileNameStatic", controlWindowProc<kBehaviour>,
                       ControlCursor::Arrow, skinConfig().rect.scannedFileNameStatic, u"", true);
}

}  // namespace vorunda
