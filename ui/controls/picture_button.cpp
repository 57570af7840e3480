// The picture buttons (StartButton, NextButton1, BuyNowButton, PreviousButton,
// NextButton2): the row's picture scaled onto the button and its caption in its font group
// and caption box. What a click does is the row's.
#include "ui/control_kit.h"
#include "ui/controls.h"

namespace vorunda {

void paintPictureButton(HWND, HDC dc, const ControlRow& row) {
  stretchRowPicture(dc, row);
  FontGroup group = rowFontGroup(dc, row);
  drawCaption(dc, row.text(), skinConfig().caption.*row.caption);
}

}  // namespace vorunda
