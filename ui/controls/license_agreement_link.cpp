// LicenseAgreementLink: the licence-terms text, left-aligned; opens the licence link.
#include "ui/control_kit.h"
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/ui_state.h"

namespace vorunda {

void paintTermsLink(HWND window, HDC dc, const ControlRow& row) {
  FontGroup group = rowFontGroup(dc, row);
  drawTextIn(dc, uiStrings().scanner.licenseAgreement, clientRect(window),
             kDrawSingleLine | kDrawVCenter);
}

}  // namespace vorunda
