// ScannedFileNameStatic: the item being scanned (then the online-lookup and finished
// texts) on a white ground, one line, clipped at the control's edge.
#include "ui/control_kit.h"
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/ui_state.h"

namespace vorunda {

void paintScanLine(HWND window, HDC dc, const ControlRow& row) {
  pendingViews().take(kScannedItemView);
  RECT update{};
  GetClipBox(dc, &update);
  FillRect(dc, &update, uiBrushes().white);
  // Opaque on the white ground: the text cell's background is the default white.
  FontGroup group = rowFontGroup(dc, row, false);
  drawTextIn(dc, scanResults().progress.scannedItemText.get(), clientRect(window),
             kDrawSingleLine | kDrawVCenter);
}

}  // namespace vorunda
