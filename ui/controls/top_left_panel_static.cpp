// TopLeftPanelStatic: the counter panel of the files scanned (shown as processes).
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/controls/counter_panel.h"
#include "ui/skin_fonts.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

void onPaint(HWND, HDC dc) {
  // The files panel's pending repaint is taken before the count is read, so a file counted while
  // this paints asks for another repaint.
  pendingViews().take(kFilesPanelView);
  const SkinConfig& skin = skinConfig();
  // The files-scanned count is read once from its atomic and made into text by filesPanelText,
  // then drawn with the processes-scanned image, rectangle and caption place and the stats font.
  paintCounterPanel(dc, skinImages().processesScanned, skin.rect.processesScanned, skin.caption.processesScannedText,
                    skinFonts().stats, skin.font.stats,
                    filesPanelText(uiStrings(), scanResults().progress.counters.filesScanned.load()));
}

// The panel has no click handler.
constexpr ControlBehaviour kBehaviour{onPaint, nullptr, ClickOn::ButtonUp, true};

}  // namespace

HWND createTopLeftPanelStatic() {
  // The window text is made from the count at creation, as each paint makes it.
  return createControl(L"TopLeftPanelStatic", controlWindowProc<kBehaviour>, ControlCursor::Arrow,
                       skinConfig().rect.processesScanned,
                       filesPanelText(uiStrings(), scanResults().progress.counters.filesScanned.load()),
                       true);
}

}  // namespace vorunda
