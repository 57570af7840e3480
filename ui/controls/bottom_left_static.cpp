// BottomLeftStatic: the notice line with the date of the last update, at its top-left
// corner.
#include "platform/win32/wide.h"
#include "ui/control_kit.h"
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/program_context.h"

namespace vorunda {

void paintNoticeLine(HWND window, HDC dc, const ControlRow& row) {
  ProgramContext& context = contextOf(window);
  FontGroup group = rowFontGroup(dc, context, row);
  const std::u16string text = copyrightLineText(context.strings, context.settings.lastUpdateText);
  TextOutW(dc, 0, 0, wide(text), int(text.size()));
}

}  // namespace vorunda
