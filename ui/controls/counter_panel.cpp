// The counter panels (TopLeftPanelStatic: files scanned, shown as processes;
// TopMiddlePanelStatic: traces scanned; TopRightPanelStatic: objects detected): the panel
// picture scaled onto the panel, then the formatted count in the caption box. The objects
// panel's font group switches to ObjectsDetected once its count is above 0.
#include "ui/control_kit.h"
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/ui_state.h"

namespace vorunda {

void paintCounterPanel(HWND, HDC dc, const ControlRow& row) {
  const Counter& counter = *row.counter;
  pendingViews().take(counter.view);
  const SkinConfig& skin = skinConfig();
  const uint32_t count = counter.count();
  stretchRowPicture(dc, row);
  const FontSpec& fontSpec =
      counter.emphasise ? objectsPanelFont(skin, count) : skin.font.*row.font;
  const HFONT font = &fontSpec == &skin.font.objectsDetected
                         ? skinFont(&SkinConfig::Fonts::objectsDetected)
                         : skinFont(row.font);
  FontGroup group(dc, font, fontSpec);
  drawCaption(dc, counter.text(count), skin.caption.*row.caption);
}

}  // namespace vorunda
