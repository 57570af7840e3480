// Radio1 ... Radio4: the exit page's four radio buttons. The one whose number is the exit
// choice shows the selected picture; the button going down on it (or on its label)
// chooses it.
#include "ui/control_kit.h"
#include "ui/controls.h"
#include "ui/exit_page.h"
#include "ui/exit_page_model.h"
#include "ui/ui_state.h"

namespace vorunda {

void paintChoiceButton(HWND, HDC dc, const ControlRow& row) {
  const SkinConfig& skin = skinConfig();
  const bool selected = radioSelected(interfaceState().exitChoice, row.choice);
  stretchImage(dc, selected ? skinImages().selectedRadioButton : skinImages().unselectedRadioButton,
               skin.rect.radioButton.width, skin.rect.radioButton.height);
}

void choiceClicked(HWND window) {
  if (const ControlRow* row = rowOf(window)) chooseExit(row->choice);
}

}  // namespace vorunda
