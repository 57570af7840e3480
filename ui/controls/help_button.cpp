// HelpButton: the help picture, unscaled at the picture's own size; opens the help link.
#include "ui/control_kit.h"
#include "ui/controls.h"
#include "ui/open_redirect_link.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

void onPaint(HWND, HDC dc) {
  const SkinImage& image = skinImages().helpButton;
  copyImage(dc, image, image.width, image.height);
}

void onClick(HWND) { OpenRedirectLink(LinkKind::Help); }

constexpr ControlBehaviour kBehaviour{onPaint, onClick, ClickOn::ButtonUp, true};

}  // namespace

HWND createHelpButton() {
  SkinRect place = skinConfig().rect.helpButton;
  place.width = skinImages().helpButton.width;
  place.height = skinImages().helpButton.height;
  return createControl(L"HelpButton", controlWindowProc<kBehaviour>, ControlCursor::Hand, place,
                       u"", true);
}

}  // namespace vorunda
