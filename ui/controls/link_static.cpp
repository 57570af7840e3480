// LinkStatic: the product's web address, right-aligned; opens the home link (the address
// opened is the redirect service's, not the text shown).
#include "ui/control_kit.h"
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/open_redirect_link.h"
#include "ui/skin_fonts.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

void onPaint(HWND window, HDC dc) {
  FontGroup group(dc, skinFonts().websiteUrl, skinConfig().font.websiteUrl);
  drawTextIn(dc, uiStrings().scanner.websiteUrl, clientRect(window),
             kDrawSingleLine | kDrawVCenter | kDrawRight);
}

void onClick(HWND) { OpenRedirectLink(LinkKind::Home); }

constexpr ControlBehaviour kBehaviour{onPaint, onClick, ClickOn::ButtonUp, true};

}  // namespace

HWND createLinkStatic() {
  return createControl(L"LinkStatic", controlWindowProc<kBehaviour>, ControlCursor::Hand,
                       skinConfig().rect.websiteUrlBox, uiStrings().scanner.websiteUrl, true);
}

}  // namespace vorunda
