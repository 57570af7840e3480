// What the controls show for a given state: the formatted texts, the font group of the
// objects panel, the text-drawing flags of a caption box, the filled width of the bar and
// the rule of the one-second indicator timer. Portable, so that it is tested natively;
// the window procedures only draw what these return.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "resources/skin_config.h"
#include "resources/ui_strings.h"

namespace vorunda {

// The text-drawing flags, with the values of the Win32 DT_ constants.
enum DrawFlags : uint32_t {
  kDrawLeftTop = 0x0,
  kDrawCenter = 0x1,
  kDrawRight = 0x2,
  kDrawVCenter = 0x4,
  kDrawSingleLine = 0x20,
};

// Flags of a single-line caption box (image buttons, counter panels, warning panel):
// centred, right or left, always vertically centred.
uint32_t captionFlags(TextAlignment alignment);
// Flags of the several-line information panel: centred, right, or left and top.
uint32_t infoPanelFlags(TextAlignment alignment);

// The three counter panels' texts.
std::u16string filesPanelText(const UiStrings& strings, uint32_t filesScanned);
std::u16string tracesPanelText(const UiStrings& strings, uint32_t tracesScanned);
std::u16string objectsPanelText(const UiStrings& strings, uint32_t objectsDetected);
// The objects panel switches from the Stats font group to ObjectsDetected above 0.
const FontSpec& objectsPanelFont(const SkinConfig& skin, uint32_t objectsDetected);

// The red warning panel: Attention1 for exactly one detection, Attention2 with the count
// otherwise.
std::u16string warningPanelText(const UiStrings& strings, uint32_t detectionCount);
// The information panel: InfoInfected with the count above 0, InfoClean otherwise.
std::u16string infoPanelText(const UiStrings& strings, uint32_t detectionCount);
// The notice line: CopyrightText with the last update's date and time.
std::u16string copyrightLineText(const UiStrings& strings, std::u16string_view lastUpdateText);

// The progress bar: the width of the full picture's part for `percent` over `width`
// pixels (percent / 100 * width, truncated; never more than `width`), and its text.
int32_t indicatorFilledWidth(uint32_t percent, int32_t width);
std::u16string indicatorText(uint32_t percent);

// The one-second indicator timer: started by the first paint of the bar that finds the
// percentage at exactly 90, and only once per run; it stops itself through
// indicatorTimerTick (never beyond 99 by itself).
bool shouldStartIndicatorTimer(uint32_t percent, bool alreadyStarted);

}  // namespace vorunda
