// Radio1DetailsStatic ... Radio4DetailsStatic: the explanations under the exit page's
// choices, several lines each, one window class each; they do not react to the mouse.
#include "ui/control_kit.h"
#include "ui/controls.h"
#include "ui/skin_fonts.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

const std::u16string& detailsOf(int number) {
  const UiStrings::Exit& exit = uiStrings().exit;
  switch (number) {
    case 1: return exit.buyDetails;
    case 2: return exit.continueDetails;
    case 3: return exit.rescanDetails;
    default: return exit.exitDetails;
  }
}

template <int N>
void onPaint(HWND window, HDC dc) {
  FontGroup group(dc, skinFonts().radioDetails, skinConfig().font.radioDetails);
  drawTextIn(dc, detailsOf(N), clientRect(window), 0);
}

template <int N>
struct Details {
  static constexpr ControlBehaviour behaviour{onPaint<N>, nullptr, ClickOn::ButtonUp, true};
};

}  // namespace

HWND createRadioDetailsStatic(int number) {
  const SkinConfig& skin = skinConfig();
  return createChoiceControl<Details>(
      number,
      {L"Radio1DetailsStatic", L"Radio2DetailsStatic", L"Radio3DetailsStatic",
       L"Radio4DetailsStatic"},
      {skin.rect.radio1InfoBox, skin.rect.radio2InfoBox, skin.rect.radio3InfoBox,
       skin.rect.radio4InfoBox});
}

}  // namespace vorunda
