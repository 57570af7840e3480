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
struct Label {
  static constexpr ControlBehaviour behaviour{onPaint<N>, onClick<N>, ClickOn::ButtonDown, false};
};

}  // namespace

HWND createRadioStatic(int number) {
  const SkinConfig& skin = skinConfig();
  return createChoiceControl<Label>(
      number, {L"Radio1Static", L"Radio2Static", L"Radio3Static", L"Radio4Static"},
      {skin.rect.radio1LabelBox, skin.rect.radio2LabelBox, skin.rect.radio3LabelBox,
       skin.rect.radio4LabelBox});
}

}  // namespace vorunda
