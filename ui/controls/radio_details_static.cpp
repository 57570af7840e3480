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
constexpr ControlBehaviour kBehaviour{onPaint<N>, nullptr, ClickOn::ButtonUp, true};

}  // namespace

HWND createRadioDetailsStatic(int number) {
  const SkinConfig& skin = skinConfig();
  switch (number) {
    case 1:
      return createControl(L"Radio1DetailsStatic", controlWindowProc<kBehaviour<1>>,
                           ControlCursor::Arrow, skin.rect.radio1InfoBox, u"", true);
    case 2:
      return createControl(L"Radio2DetailsStatic", controlWindowProc<kBehaviour<2>>,
                           ControlCursor::Arrow, skin.rect.radio2InfoBox, u"", true);
    case 3:
      return createControl(L"Radio3DetailsStatic", controlWindowProc<kBehaviour<3>>,
                           ControlCursor::Arrow, skin.rect.radio3InfoBox, u"", true);
    case 4:
      return createControl(L"Radio4DetailsStatic", controlWindowProc<kBehaviour<4>>,
                           ControlCursor::Arrow, skin.rect.radio4InfoBox, u"", true);
  }
  return nullptr;
}

}  // namespace vorunda
