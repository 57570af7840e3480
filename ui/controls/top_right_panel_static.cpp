// TopRightPanelStatic: the counter panel of the objects detected; its font group switches
// to ObjectsDetected once the count is above 0.
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/controls/counter_panel.h"
#include "ui/skin_fonts.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

void onPaint(HWND, HDC dc) {
  pendingViews().take(kDetectionsPanelView);
  const SkinConfig& skin = skinConfig();
  // A single load feeds both the font choice and the text, so the two agree even when the scan
  // raises the count during the paint.
  const uint32_t objects = scanResults().progress.counters.objectsDetected.load();
  // objectsPanelFont hands back a reference into the skin's fonts; its address, compared below,
  // picks the matching HFONT.
  const FontSpec& fontSpec = objectsPanelFont(skin, objects);
  // Only when the spec is skin.font.objectsDetected itself is the objects-detected font used; any
  // other spec is drawn with the stats font.
  const HFONT font = &fontSpec == &skin.font.objectsDetected ? skinFonts().objectsDetected
                                                         : skinFonts().stats;
  paintCounterPanel(dc, skinImages().objectsDetected, skin.rect.objectsDetected,
                    skin.caption.objectsDetectedText, font, fontSpec,
                    objectsPanelText(uiStrings(), objects));
}

// The panel has no click handler.
constexpr ControlBehaviour kBehaviour{onPaint, nullptr, ClickOn::ButtonUp, true};

}  // namespace

// The window text is made from the count at creation, as each paint makes it.
HWND createTopRightPanelStatic() {
  return createControl(
      L"TopRightPanelStatic", controlWindowProc<kBehaviour>, ControlCursor::Arrow,
      skinConfig().rect.objectsDetected,
      objectsPanelText(uiStrings(), scanResults().progress.counters.objectsDetected.load()), true);
}

}  // namespace vorunda
