// HelpButton: the help picture, unscaled at the picture's own size; opens the help link.
#include "ui/control_kit.h"
#include "ui/controls.h"

namespace vorunda {

void paintHelpButton(HWND, HDC dc, const ControlRow& row) {
  const SkinImage& image = skinImage(*row.picture);
  copyImage(dc, image, image.width, image.height);
}

}  // namespace vorunda
