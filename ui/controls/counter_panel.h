// The painting the three counter panels share: the panel picture scaled onto the panel,
// then the formatted count in the panel's caption box and font group.
#pragma once

#include <string>

#include "ui/control_kit.h"

namespace vorunda {

inline void paintCounterPanel(HDC dc, const SkinImage& image, const SkinRect& place,
                              const CaptionBox& caption, HFONT font, const FontSpec& fontSpec,
                              const std::u16string& text) {
  stretchImage(dc, image, place.width, place.height);
  FontGroup group(dc, font, fontSpec);
  drawCaption(dc, text, caption);
}

}  // namespace vorunda
