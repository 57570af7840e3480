// InfoWindow: the information panel of the results page, several lines: the verdict, or
// for a scan that could not find out, why it is none.
#include "ui/control_kit.h"
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/results_page.h"
#include "ui/skin_fonts.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

void onPaint(HWND, HDC dc) {
  const SkinConfig& skin = skinConfig();
  stretchImage(dc, skinImages().infoBox, skin.rect.infoBox.width, skin.rect.infoBox.height);
  FontGroup group(dc, skinFonts().info, skin.font.info);
  const ScanResults& results = scanResults();
  const ResultsPage page = resultsPageFor(uiStrings(), scanVerdict(results),
                                          results.progress.counters.detectionCount.load());
  drawTextIn(dc, page.info, captionRect(skin.caption.infoBoxText),
             infoPanelFlags(skin.caption.infoBoxText.alignment));
}

constexpr ControlBehaviour kBehaviour{onPaint, nullptr, ClickOn::ButtonUp, true};

}  // namespace

HWND createInfoWindow() {
  return createControl(L"InfoWindow", controlWindowProc<kBehaviour>, ControlCursor::Arrow,
                       skinConfig().rect.infoBox, u"", true);
}

}  // namespace vorunda
