// InfoWindow: the information panel of the results page, several lines: the verdict, or
// for a scan that could not find out, why it is none.
#include "scan_thread/scan_thread.h"
#include "ui/control_kit.h"
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/results_page.h"
#include "ui/program_context.h"

namespace vorunda {

void paintInfoPanel(HWND window, HDC dc, const ControlRow& row) {
  ProgramContext& context = contextOf(window);
  stretchRowPicture(dc, context, row);
  FontGroup group = rowFontGroup(dc, context, row);
  const ScanResults& results = *context.results;
  const ResultsPage page = resultsPageFor(context.strings, scanVerdict(results),
                                          results.progress.counters.detectionCount.load());
  const CaptionBox& box = context.skin.caption.*row.caption;
  drawTextIn(dc, page.info, captionRect(box), infoPanelFlags(box.alignment));
}

}  // namespace vorunda
