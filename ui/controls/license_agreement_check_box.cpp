// LicenseAgreementCheckBox: the terms box, the one gate in front of Start.
#include "ui/control_kit.h"
#include "ui/controls.h"
#include "ui/program_context.h"

namespace vorunda {

void paintTermsBox(HWND window, HDC dc, const ControlRow&None) {
  ProgramContext& context = contextOf(window);
  const SkinConfig& skin = context.skin;
  const SkinImages& images = context.images;
  stretchImage(dc, context.state.termsAccepted ? images.checkedCheckBox : images.uncheckedCheckBox,
               skin.rect.checkBox.width, skin.rect.checkBox.height);
}

}  // namespace vorunda
