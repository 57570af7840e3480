// NextButton1: the results page's button to the exit page.
#include "ui/control_kit.h"
#include "ui/controls.h"
#include "ui/exit_page.h"
#include "ui/skin_fonts.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

void onPaint(HWND, HDC dc) {
  const SkinConfig& skin = skinConfig();
  stretchImage(dc, skinImages().nextButton1, skin.rect.nextButton1.width,
               skin.rect.nextButton1.height);
  FontGroup group(dc, skinFonts().button, skin.font.button);
  drawCaption(dc, uiStrings().scanner.next, skin.caption.nextButton1Text);
}

// The exit page: built the first time, shown again later; only on the results page.
void onClick(HWND) { openExitPage(); }

constexpr ControlBehaviour kBehaviour{onPaint, onClick, ClickOn::ButtonUp, false};

}  // namespace

HWND createNextButton1() {
  return createControl(L"NextButton1", controlWindowProc<kBehaviour>, ControlCursor::Arrow,
                       skinConfig().rect.nextButton1, uiStrings().scanner.next, true);
}

}  // namespace vorunda
