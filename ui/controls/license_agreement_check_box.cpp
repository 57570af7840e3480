// LicenseAgreementCheckBox: the terms box, the one gate in front of Start.
#include "ui/control_kit.h"
#include "ui/controls.h"
#include "ui/ui_state.h"
#include "ui/window_pages.h"

namespace vorunda {
namespace {

void onPaint(HWND, HDC dc) {
  const SkinConfig& skin = skinConfig();
  const SkinImages& images = skinImages();
  stretchImage(dc, interfaceState().termsAccepted ? images.checkedCheckBox : images.uncheckedCheckBox,
               skin.rect.checkBox.width, skin.rect.checkBox.height);
}

void onClick(HWND) { termsBoxClicked(windowPageDriver(), interfaceState()); }

constexpr ControlBehaviour kBehaviour{onPaint, onClick, ClickOn::ButtonUp, false};

}  // namespace

HWND createLicenseAgreementCheckBox() {
  const SkinConfig& skin = skinConfig();
  SkinRect place = skin.rect.licenseAgreementCheckBox;
  place.width = skin.rect.checkBox.width;
  place.height = skin.rect.checkBox.height;
  return createControl(L"LicenseAgreementCheckBox", controlWindowProc<kBehaviour>,
                       ControlCursor::Arrow, place, u"", true);
}

}  // namespace vorunda
