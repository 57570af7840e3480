// ScannedFileNameStatic: the item being scanned (then the online-lookup and finished
// texts) on a white ground, one line, clipped at the control's edge.
#include "scan_thread/scan_thread.h"
#include "ui/control_kit.h"
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/program_context.h"

namespace vorunda {

void paintScanLine(HWND window, HDC dc, const ControlRow& row) {
  ProgramContext& context = contextOf(window);
  context.pendingViews.take(kScannedItemView);
  RECT update{};
  GetClipBox(dc, &update);
  FillRect(dc, &update, context.brushes.white);
  // Opaque on the white ground: the text cell's background is the default white.
  FontGroup group = rowFontGroup(dc, context, row, false);
  drawTextIn(dc, context.results->progress.scannedItemText.get(), clientRect(window),
             kDrawSingleLine | kDrawVCenter);
}

}  // namespace vorunda
