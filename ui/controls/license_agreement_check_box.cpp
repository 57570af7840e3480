// LicenseAgreementCheckBox: the terms box, the one gate in front of Start.
#include "ui/control_kit.h"
#include "ui/controls.h"
#include "ui/ui_state.h"

namespace vorunda {

void paintTermsBox(HWND, HDC dc, const ControlRow&) {
  const SkinConfig& skin = skinConfig();
  const SkinImages& images = skinImages();
  stretchImage(dc, interfaceState().termsAccepted ? images.checkedCheckBox : images.uncheckedCheckBox,
               skin.rect.checkBox.width, skin.rect.checkBox.height);
}

}  // namespace vorunda
