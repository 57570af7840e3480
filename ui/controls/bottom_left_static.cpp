// BottomLeftStatic: the notice line with the date of the last update, at its top-left
// corner.
#include "platform/win32/wide.h"
#include "ui/control_kit.h"
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/ui_state.h"

namespace vorunda {

void paintNoticeLine(HWND, HDC dc, const ControlRow& row) {
  FontGroup group = rowFontGroup(dc, row);
  const std::u16string text = copyrightLineText(uiStrings(), appSettings().lastUpdateText);
  TextOutW(dc, 0, 0, wide(text), int(text.size()));
}

}  // namespace vorunda
