// TopMiddlePanelStatic: the counter panel of the traces scanned.
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/controls/counter_panel.h"
#include "ui/skin_fonts.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

void onPaint(HWND, HDC dc) {
  // The traces panel's pending repaint is taken before the count is read, so a trace counted while
  // this paints asks for another repaint.
  pendingViews().take(kTracesPanelView);
  const SkinConfig& skin = skinConfig();
  // The traces-scanned count is read once from its atomic and made into text by tracesPanelText,
  // then drawn with the malware-traces image, rectangle and caption place and the stats font.
  paintCounterPanel(dc, skinImages().malwareTracesScanned, skin.rect.malwareTracesScanned, skin.caption.malwareTracesScannedText,
                    skinFonts().stats, skin.font.stats,
                    tracesPanelText(uiStrings(), scanResults().progress.counters.tracesScanned.load()));
}

// The panel has no click handler.
constexpr ControlBehaviour kBehaviour{onPaint, nullptr, ClickOn::ButtonUp, true};

}  // namespace

HWND createTopMiddlePanelStatic() {
  // The window text is made from the count at creation, as each paint makes it.
  return createControl(L"TopMiddlePanelStatic", controlWindowProc<kBehaviour>, ControlCursor::Arrow,
                       skinConfig().rect.malwareTracesScanned,
                       tracesPanelText(uiStrings(), scanResults().progress.counters.tracesScanned.load()),
                       true);
}

}  // namespace vorunda
