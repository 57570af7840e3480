// HelpButton: the help picture, unscaled at the picture's own size; opens the help link.
#include "ui/control_kit.h"
#include "ui/controls.h"
#include "ui/program_context.h"

namespace vorunda {

void paintHelpButton(HWND window, HDC dc, const ControlRow& row) {
  ProgramContext& context = contextOf(window);
  const SkinImage& image = skinImage(context.images, *row.picture);
  copyImage(dc, image, image.width, image.height);
}

}  // namespace vorunda
