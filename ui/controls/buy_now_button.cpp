// BuyNowButton: opens the order link, infected or clean by the objects detected.
#include "ui/control_kit.h"
#include "ui/controls.h"
#include "ui/open_redirect_link.h"
#include "ui/skin_fonts.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

// The FontGroup stays in effect until the function returns. The caption is therefore drawn with
// its font and colour over the stretched picture, and the earlier font is selected back
// afterwards.
void onPaint(HWND, HDC dc) {
  const SkinConfig& skin = skinConfig();
  stretchImage(dc, skinImages().buyNowButton, skin.rect.buyNowButton.width,
               skin.rect.buyNowButton.height);
  FontGroup group(dc, skinFonts().buyNowButton, skin.font.buyNowButton);
  drawCaption(dc, uiStrings().scanner.buyNow, skin.caption.buyNowButtonText);
}

// The click opens the order link directly, with no check of the scan's state here.
void onClick(HWND) { OpenRedirectLink(LinkKind::Order); }

constexpr ControlBehaviour kBehaviour{onPaint, onClick, ClickOn::ButtonUp, false};

}  // namespace

HWND createBuyNowButton() {
  // The button's caption text is also given as its window name.
  return createControl(L"BuyNowButton", controlWindowProc<kBehaviour>, ControlCursor::Arrow,
                       skinConfig().rect.buyNowButton, uiStrings().scanner.buyNow, true);
}

}  // namespace vorunda
