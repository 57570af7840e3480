// Radio1 ... Radio4: the exit page's four radio buttons, one window class each. The one
// whose number is the exit choice shows the selected picture; the button going down
// chooses it.
#include "ui/control_kit.h"
#include "ui/controls.h"
#include "ui/exit_page.h"
#include "ui/exit_page_model.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

template <int N>
void onPaint(HWND, HDC dc) {
  const SkinConfig& skin = skinConfig();
  const bool selected = radioSelected(interfaceState().exitChoice, N);
  stretchImage(dc, selected ? skinImages().selectedRadioButton : skinImages().unselectedRadioButton,
               skin.rect.radioButton.width, skin.rect.radioButton.height);
}

template <int N>
void onClick(HWND) {
  chooseExit(N);
}

template <int N>
struct Button {
  static constexpr ControlBehaviour behaviour{onPaint<N>, onClick<N>, ClickOn::ButtonDown, false};
};

// The placement: the button's position with the common radio-button size.
SkinRect placeOf(const SkinRect& position) {
  const SkinRect& size = skinConfig().rect.radioButton;
  return SkinRect{position.x, position.y, size.width, size.height};
}

}  // namespace

HWND createRadioButton(int number) {
  const SkinConfig& skin = skinConfig();
  return createChoiceControl<Button>(
      number, {L"Radio1", L"Radio2", L"Radio3", L"Radio4"},
      {placeOf(skin.rect.radio1), placeOf(skin.rect.radio2), placeOf(skin.rect.radio3),
       placeOf(skin.rect.radio4)});
}

}  // namespace vorunda
