// ScanningStatic: the scan line's caption on a white ground; hidden until Start.
#include "ui/control_kit.h"
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/program_context.h"

namespace vorunda {

void paintScanningCaption(HWND window, HDC dc, const ControlRow& row) {
  ProgramContext& context = contextOf(window);
  RECT update{};
  GetClipBox(dc, &update);
  FillRect(dc, &update, context.brushes.white);
  FontGroup group = rowFontGroup(dc, context, row);
  drawTextIn(dc, context.strings.scanner.scanning, clientRect(window), kDrawSingleLine | kDrawVCenter);
}

}  // namespace vorunda
