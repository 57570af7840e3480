// PreviousButton: the exit page's button back to the results page.
#include "ui/control_kit.h"
#include "ui/controls.h"
#include "ui/exit_page.h"
#include "ui/skin_fonts.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

void onPaint(HWND, HDC dc) {
  const SkinConfig& skin = skinConfig();
  stretchImage(dc, skinImages().previousButton, skin.rect.previousButton.width,
               skin.rect.previousButton.height);
  // Kept alive to the end of the function, so drawCaption uses the button font.
  FontGroup group(dc, skinFonts().button, skin.font.button);
  drawCaption(dc, uiStrings().scanner.previous, skin.caption.previousButtonText);
}

void onClick(HWND) { backFromExitPage(); }

// ClickOn::ButtonUp makes the return happen when the button is released, while the choice labels
// act as soon as it goes down.
constexpr ControlBehaviour kBehaviour{onPaint, onClick, ClickOn::ButtonUp, false};

}  // namespace

HWND createPreviousButton() {
  // The caption given here is the same scanner.previous string that onPaint draws.
  return createControl(L"PreviousButton", controlWindowProc<kBehaviour>, ControlCursor::Arrow,
                       skinConfig().rect.previousButton, uiStrings().scanner.previous, true);
}

}  // namespace vorunda
