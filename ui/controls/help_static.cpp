// HelpStatic: the help text at its top-left corner; opens the help link.
#include "platform/win32/wide.h"
#include "ui/control_kit.h"
#include "ui/controls.h"
#include "ui/open_redirect_link.h"
#include "ui/skin_fonts.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

void onPaint(HWND, HDC dc) {
  FontGroup group(dc, skinFonts().help, skinConfig().font.help);
  const std::u16string& text = uiStrings().scanner.help;
  TextOutW(dc, 0, 0, wide(text), int(text.size()));
}

void onClick(HWND) { OpenRedirectLink(LinkKind::Help); }

constexpr ControlBehaviour kBehaviour{onPaint, onClick, ClickOn::ButtonUp, true};

}  // namespace

HWND createHelpStatic() {
  return createControl(L"HelpStatic", controlWindowProc<kBehaviour>, ControlCursor::Hand,
                       skinConfig().rect.helpBox, u"", true);
}

}  // namespace vorunda
