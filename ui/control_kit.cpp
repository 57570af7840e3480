// The control kit's shared pieces.
#include "ui/control_kit.h"

#include "platform/win32/wide.h"
#include "ui/control_texts.h"
#include "ui/program_context.h"
#include "ui/skin_picture_records.h"

namespace vorunda {

// The portable flag values from the texts code go straight to DrawTextW, so the build stops here
// if any DrawFlags value no longer equals its Win32 constant.
static_assert(DT_CENTER == kDrawCenter && DT_RIGHT == kDrawRight && DT_VCENTER == kDrawVCenter &&
                  DT_SINGLELINE == kDrawSingleLine && DT_LEFT == kDrawLeftTop,
              "the portable drawing flags are the Win32 ones");

void stretchImage(HDC dc, const SkinImage& image, int32_t width, int32_t height) {
  // A picture with no memory device context draws nothing. Otherwise the whole source, image.width
  // by image.height, is scaled to fit the target width and height.
  if (!image.dc) return;
  StretchBlt(dc, 0, 0, width, height, image.dc, 0, 0, image.width, image.height, SRCCOPY);
}

void copyImage(HDC dc, const SkinImage& image, int32_t width, int32_t height) {
  if (!image.dc) return;
  // The picture's own size is not used here: width and height choose how much of it is copied. A
  // picture 100 pixels wide copied with width 40 shows only its left 40 columns, at full scale.
  BitBlt(dc, 0, 0, width, height, image.dc, 0, 0, SRCCOPY);
}

void drawTextIn(HDC dc, const std::u16string& text, RECT box, UINT flags) {
  // The length is passed explicitly, so DrawTextW needs no terminating null in the text.
  DrawTextW(dc, wide(text), int(text.size()), &box, flags);
}

// RECT holds left, top, right and bottom, so width and height become the right and bottom edges. A
// box at x 10 with width 50 therefore ends at right 50, not 60.
RECT captionRect(const CaptionBox& box) { return RECT{box.x, box.y, box.width, box.height}; }

void drawCaption(HDC dc, const std::u16string& text, const CaptionBox& box) {
  drawTextIn(dc, text, captionRect(box), captionFlags(box.alignment));
}

void stretchRowPicture(HDC dc, const ProgramContext& context, const ControlRow& row) {
  if (!row.picture || !row.place) return;
  // row.place points to a member of the skin's rectangles. Only its width and height are used,
  // because the picture is always drawn from (0, 0) of the control.
  const SkinRect& place = context.skin.rect.*row.place;
  stretchImage(dc, skinImage(context.images, *row.picture), place.width, place.height);
}

FontGroup rowFontGroup(HDC dc, const ProgramContext& context, const ControlRow& row,
                       bool transparent) {
  // The row's font member pointer is used twice: once for the created font handle and once for the
  // spec that gives its colour.
  return FontGroup(dc, skinFont(context.fonts, row.font), context.skin.font.*row.font, transparent);
}

RECT clientRect(HWND window) {
  RECT rect{};
  // If GetClientRect fails, the zero-initialised rectangle is returned.
  GetClientRect(window, &rect);
  return rect;
}

}  // namespace vorunda
