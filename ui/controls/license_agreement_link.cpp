// LicenseAgreementLink: the licence-terms text, left-aligned; opens the licence link.
#include "ui/control_kit.h"
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/program_context.h"

namespace vorunda {

void paintTermsLink(HWND window, HDC dc, const ControlRow& row) {
  ProgramContext& context = contextOf(window);
  FontGroup group = rowFontGroup(dc, context, row);
  drawTextIn(dc, context.strings.scanner.licenseAgreement, clientRect(window),
             kDrawSingleLine | kDrawVCenter);
}

}  // namespace vorunda
