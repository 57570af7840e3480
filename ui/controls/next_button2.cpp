// NextButton2: the exit page's button that carries out the chosen exit.
#include "ui/control_kit.h"
#include "ui/controls.h"
#include "ui/exit_page.h"
#include "ui/skin_fonts.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

// The picture is stretched to the skin's button size first, so the caption drawn afterwards lands
// on top of it.
void onPaint(HWND, HDC dc) {
  const SkinConfig& skin = skinConfig();
  stretchImage(dc, skinImages().nextButton2, skin.rect.nextButton2.width,
               skin.rect.nextButton2.height);
  // The group stays alive until the function returns, so drawCaption runs with the button font
  // selected.
  FontGroup group(dc, skinFonts().button, skin.font.button);
  drawCaption(dc, uiStrings().exit.next, skin.caption.nextButton2Text);
}

// Acts on whatever exit choice the radio buttons and their labels last set.
void onClick(HWND) { carryOutExitChoice(); }

constexpr ControlBehaviour kBehaviour{onPaint, onClick, ClickOn::ButtonUp, true};

}  // namespace

HWND createNextButton2() {
  return createControl(L"NextButton2", controlWindowProc<kBehaviour>, ControlCursor::Arrow,
                       skinConfig().rect.nextButton2, uiStrings().exit.next, true);
}

}  // namespace vorunda
