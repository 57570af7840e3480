// The picture buttons (StartButton, NextButton1, BuyNowButton, PreviousButton,
// NextButton2): the row's picture scaled onto the button and its caption in its font group
// and caption box. What a click does is the row's.
#include "ui/control_kit.h"
#include "ui/controls.h"
#include "ui/program_context.h"

namespace vorunda {

void paintPictureButton(HWND window, HDC dc, const ControlRow& row) {
  ProgramContext& context = contextOf(window);
  stretchRowPicture(dc, context, row);
  FontGroup group = rowFontGroup(dc, context, row);
  drawCaption(dc, row.text(context.strings), context.skin.caption.*row.caption);
}

}  // namespace vorunda
