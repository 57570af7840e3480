// InfoWindow: the information panel of the results page, several lines.
#include "ui/control_kit.h"
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/skin_fonts.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

void onPaint(HWND, HDC dc) {
  const SkinConfig& skin = skinConfig();
  stretchImage(dc, skinImages().infoBox, skin.rect.infoBox.width, skin.rect.infoBox.height);
  FontGroup group(dc, skinFonts().info, skin.font.info);
  const uint32_t detections = scanResults().progress.counters.detectionCount.load();
  drawTextIn(dc, infoPanelText(uiStrings(), detections), captionRect(skin.caption.infoBoxText),
             infoPanelFlags(skin.caption.infoBoxText.alignment));
}

constexpr ControlBehaviour kBehaviour{onPaint, nullptr, ClickOn::ButtonUp, true};

}  // namespace

HWND createInfoWindow() {
  return createControl(L"InfoWindow", controlWindowProc<kBehaviour>, ControlCursor::Arrow,
                       skinConfig().rect.infoBox, u"", true);
}

}  // namespace vorunda
