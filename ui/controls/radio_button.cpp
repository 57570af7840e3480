// Radio1 ... Radio4: the exit page's four radio buttons. The one whose number is the exit
// choice shows the selected picture; the button going down on it (or on its label)
// chooses it.
#include "ui/control_kit.h"
#include "ui/controls.h"
#include "ui/exit_page.h"
#include "ui/exit_page_model.h"
#include "ui/program_context.h"

namespace vorunda {

void paintChoiceButton(HWND window, HDC dc, const ControlRow& row) {
  ProgramContext& context = contextOf(window);
  const SkinConfig& skin = context.skin;
  const bool selected = radioSelected(context.state.exitChoice, row.choice);
  stretchImage(dc, selected ? context.images.selectedRadioButton : context.images.unselectedRadioButton,
               skin.rect.radioButton.width, skin.rect.radioButton.height);
}

void choiceClicked(HWND window) {
  if (const ControlRow* row = rowOf(window)) chooseExit(contextOf(window), row->choice);
}

}  // namespace vorunda
