// LinkStatic: the product's web address, right-aligned; opens the home link (the address
// opened is the redirect service's, not the text shown).
#include "ui/control_kit.h"
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/program_context.h"

namespace vorunda {

void paintWebsiteLink(HWND window, HDC dc, const ControlRow& row) {
  ProgramContext& context = contextOf(window);
  FontGroup group = rowFontGroup(dc, context, row);
  drawTextIn(dc, context.strings.scanner.websiteUrl, clientRect(window),
             kDrawSingleLine | kDrawVCenter | kDrawRight);
}

}  // namespace vorunda
