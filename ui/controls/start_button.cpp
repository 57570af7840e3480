// StartButton: starts the scan.
#include "ui/control_kit.h"
#include "ui/controls.h"
#include "ui/skin_fonts.h"
#include "ui/ui_state.h"
#include "ui/window_pages.h"

namespace vorunda {
namespace {

// Stretches the skin's start image over the button's rectangle, then draws the start caption at
// the skin's caption place, with a FontGroup for the skin's button font in scope.
void onPaint(HWND, HDC dc) {
  const SkinConfig& skin = skinConfig();
  stretchImage(dc, skinImages().startButton, skin.rect.startButton.width,
               skin.rect.startButton.height);
  FontGroup group(dc, skinFonts().button, skin.font.button);
  drawCaption(dc, uiStrings().scanner.start, skin.caption.startButtonText);
}

// Handed the page driver and interface state; by kBehaviour it fires when the button comes up, not
// when it goes down.
void onClick(HWND) { startClicked(windowPageDriver(), interfaceState()); }

constexpr ControlBehaviour kBehaviour{onPaint, onClick, ClickOn::ButtonUp, false};

}  // namespace

// The window text is the same start caption that is painted.
HWND createStartButton() {
  return createControl(L"StartButton", controlWindowProc<kBehaviour>, ControlCursor::Arrow,
                       skinConfig().rect.startButton, uiStrings().scanner.start, true);
}

}  // namespace vorunda
