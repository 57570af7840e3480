// LicenseAgreementLink: the licence-terms text, left-aligned; opens the licence link.
#include "ui/control_kit.h"
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/open_redirect_link.h"
#include "ui/skin_fonts.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

void onPaint(HWND window, HDC dc) {
  FontGroup group(dc, skinFonts().licenseAgreementLink, skinConfig().font.licenseAgreementLink);
  drawTextIn(dc, uiStrings().scanner.licenseAgreement, clientRect(window),
             kDrawSingleLine | kDrawVCenter);
}

void onClick(HWND) { OpenRedirectLink(LinkKind::License); }

constexpr ControlBehaviour kBehaviour{onPaint, onClick, ClickOn::ButtonUp, false};

}  // namespace

HWND createLicenseAgreementLink() {
  return createControl(L"LicenseAgreementLink", controlWindowProc<kBehaviour>,
                       ControlCursor::Hand, skinConfig().rect.licenseAgreementLink, u"", true);
}

}  // namespace vorunda
