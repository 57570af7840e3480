// HelpStatic: the help text at its top-left corner; opens the help link.
#include "platform/win32/wide.h"
#include "ui/control_kit.h"
#include "ui/controls.h"
#include "ui/ui_state.h"

namespace vorunda {

void paintHelpStatic(HWND, HDC dc, const ControlRow& row) {
  FontGroup group = rowFontGroup(dc, row);
  const std::u16string& text = uiStrings().scanner.help;
  TextOutW(dc, 0, 0, wide(text), int(text.size()));
}

}  // namespace vorunda
