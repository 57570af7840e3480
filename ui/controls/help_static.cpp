// HelpStatic: the help text at its top-left corner; opens the help link.
#include "platform/win32/wide.h"
#include "ui/control_kit.h"
#include "ui/controls.h"
#include "ui/program_context.h"

namespace vorunda {

void paintHelpStatic(HWND window, HDC dc, const ControlRow& row) {
  ProgramContext& context = contextOf(window);
  FontGroup group = rowFontGroup(dc, context, row);
  const std::u16string& text = context.strings.scanner.help;
  TextOutW(dc, 0, 0, wide(text), int(text.size()));
}

}  // namespace vorunda
