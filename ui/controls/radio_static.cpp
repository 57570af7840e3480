// Radio1Static ... Radio4Static: the labels of the exit page's choices, one window class
// each. The button going down on a label chooses its number, as on its radio button.
#include "ui/control_kit.h"
#include "ui/controls.h"
#include "ui/exit_page.h"
#include "ui/skin_fonts.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

const std::u16string& labelOf(int number) {
  const UiStrings::Exit& exit = uiStrings().exit;
  switch (number) {
    case 1: return exit.buy;
    case 2: return exit.continueLabel;
    case 3: return exit.rescan;
    default: return exit.exit;
  }
}

template <int N>
void onPaint(HWND, HDC dc) {
  FontGroup group(dc, skinFonts().radio, skinConfig().font.radio);
  const std::u16string& text = labelOf(N);
  TextOutW(dc, 0, 0, reinterpret_cast<const wchar_t*>(text.c_str()), int(text.size()));
}

template <int N>
void onClick(HWND) {
  chooseExit(N);
}

template <int N>
constexpr ControlBehaviour kBehaviour{onPaint<N>, onClick<N>, ClickOn::ButtonDown, false};

}  // namespace

HWND createRadioStatic(int number) {
  const SkinConfig& skin = skinConfig();
  switch (number) {
    case 1:
      return createControl(L"Radio1Static", controlWindowProc<kBehaviour<1>>,
                           ControlCursor::Arrow, skin.rect.radio1LabelBox, u"", true);
    case 2:
      return createControl(L"Radio2Static", controlWindowProc<kBehaviour<2>>,
                           ControlCursor::Arrow, skin.rect.radio2LabelBox, u"", true);
    case 3:
      return createControl(L"Radio3Static", controlWindowProc<kBehaviour<3>>,
                           ControlCursor::Arrow, skin.rect.radio3LabelBox, u"", true);
    case 4:
      return createControl(L"Radio4Static", controlWindowProc<kBehaviour<4>>,
                           ControlCursor::Arrow, skin.rect.radio4LabelBox, u"", true);
  }
  return nullptr;
}

}  // namespace vorunda
