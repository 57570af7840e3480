// ScanningStatic: the scan line's caption on a white ground; hidden until Start.
#include "ui/control_kit.h"
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/ui_state.h"

namespace vorunda {

void paintScanningCaption(HWND window, HDC dc, const ControlRow& row) {
  RECT update{};
  GetClipBox(dc, &update);
  FillRect(dc, &update, uiBrushes().white);
  FontGroup group = rowFontGroup(dc, row);
  drawTextIn(dc, uiStrings().scanner.scanning, clientRect(window), kDrawSingleLine | kDrawVCenter);
}

}  // namespace vorunda
