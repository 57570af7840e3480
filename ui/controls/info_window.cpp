// InfoWindow: the information panel of the results page, several lines: the verdict, or
// for a scan that could not find out, why it is none.
#include "ui/control_kit.h"
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/results_page.h"
#include "ui/ui_state.h"

namespace vorunda {

void paintInfoPanel(HWND, HDC dc, const ControlRow& row) {
  stretchRowPicture(dc, row);
  FontGroup group = rowFontGroup(dc, row);
  const ScanResults& results = scanResults();
  const ResultsPage page = resultsPageFor(uiStrings(), scanVerdict(results),
                                          results.progress.counters.detectionCount.load());
  const CaptionBox& box = skinConfig().caption.*row.caption;
  drawTextIn(dc, page.info, captionRect(box), infoPanelFlags(box.alignment));
}

}  // namespace vorunda
