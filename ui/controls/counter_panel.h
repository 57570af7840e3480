// The painting the three counter panels share: the panel picture scaled onto the panel,
// then the formatted count in the panel's caption box and font group.
#pragma once

#include <string>

#include "ui/control_kit.h"

namespace vorunda {

inline void paintCounterPanel(HDC dc, const SkinImage& image, const SkinRect& place,
                              const CaptionBox& caption, HFONT font, const FontSpec& spec,
                              const std::u16string& text) {
  stretchImage(dc, image, place.width, place.height);
  FontGroup group(dc, font, spec);
  drawCaption(dc, text, caption);
}

}  // namespace vorunda
