// The counter panels (TopLeftPanelStatic: files scanned, shown as processes;
// TopMiddlePanelStatic: traces scanned; TopRightPanelStatic: objects detected): the panel
// picture scaled onto the panel, then the formatted count in the caption box. The objects
// panel's font group switches to ObjectsDetected once its count is above 0. The drawn
// count is kept as the panel's window text, its name, and a change is announced.
#include "ui/control_kit.h"
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "scan_thread/scan_thread.h"
#include "ui/program_context.h"

namespace vorunda {

void paintCounterPanel(HWND window, HDC dc, const ControlRow& row) {
  ProgramContext& context = contextOf(window);
  const Counter& counter = *row.counter;
  context.pendingViews.take(counter.view);
  const SkinConfig& skin = context.skin;
  const uint32_t count = counter.count(*context.results);
  stretchRowPicture(dc, context, row);
  const FontSpec& fontSpec =
      counter.emphasise ? objectsPanelFont(skin, count) : skin.font.*row.font;
  const HFONT font = &fontSpec == &skin.font.objectsDetected
                         ? skinFont(context.fonts, &SkinConfig::Fonts::objectsDetected)
                         : skinFont(context.fonts, row.font);
  FontGroup group(dc, font, fontSpec);
  const std::u16string text = counter.text(context.strings, count);
  drawCaption(dc, text, skin.caption.*row.caption);
  // The count as drawn is the panel's name; a new one is announced.
  keepSpokenText(window, text);
}

}  // namespace vorunda
