// RedWarningPanel: the warning of the results page, made only when something was found.
#include "ui/control_kit.h"
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/skin_fonts.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

void onPaint(HWND, HDC dc) {
  const SkinConfig& skin = skinConfig();
  stretchImage(dc, skinImages().warning, skin.rect.warningImage.width,
               skin.rect.warningImage.height);
  FontGroup group(dc, skinFonts().warning, skin.font.warning);
  drawCaption(dc,
              warningPanelText(uiStrings(), scanResults().progress.counters.detectionCount.load()),
              skin.caption.warningText);
}

constexpr ControlBehaviour kBehaviour{onPaint, nullptr, ClickOn::ButtonUp, true};

}  // namespace

HWND createRedWarningPanel() {
  return createControl(L"RedWarningPanel", controlWindowProc<kBehaviour>, ControlCursor::Arrow,
                       skinConfig().rect.warningImage, u"", true);
}

}  // namespace vorunda
