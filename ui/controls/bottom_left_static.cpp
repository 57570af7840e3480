// BottomLeftStatic: the notice line with the date of the last update, at its top-left
// corner.
#include "platform/win32/wide.h"
#include "ui/control_kit.h"
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/skin_fonts.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

void onPaint(HWND, HDC dc) {
  FontGroup group(dc, skinFonts().copyright, skinConfig().font.copyright);
  const std::u16string text = copyrightLineText(uiStrings(), appSettings().lastUpdateText);
  TextOutW(dc, 0, 0, wide(text), int(text.size()));
}

constexpr ControlBehaviour kBehaviour{onPaint, nullptr, ClickOn::ButtonUp, true};

}  // namespace

HWND createBottomLeftStatic() {
  return createControl(L"BottomLeftStatic", controlWindowProc<kBehaviour>, ControlCursor::Arrow,
                       skinConfig().rect.copyrightBox, uiStrings().scanner.copyrightText, true);
}

}  // namespace vorunda
