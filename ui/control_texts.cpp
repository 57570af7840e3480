// Texts, flags and sizes of the controls for a state.
#include "ui/control_texts.h"

#include "utils/placeholders.h"
#include "utils/text.h"

namespace vorunda {

// Center and any other alignment except Right or Left get the centred flags. Every result includes
// single-line and vertical centring, since DT_VCENTER only takes effect on single-line text.
uint32_t captionFlags(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::Right: return kDrawSingleLine | kDrawVCenter | kDrawRight;
    case TextAlignment::Left: return kDrawSingleLine | kDrawVCenter;
    default: return kDrawSingleLine | kDrawVCenter | kDrawCenter;
  }
}

// Unlike captionFlags, these flags never add single-line or vertical centring, so the text may run
// over several lines. Left maps to 0, which means left and top.
uint32_t infoPanelFlags(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::Right: return kDrawRight;
    case TextAlignment::Left: return kDrawLeftTop;
    default: return kDrawCenter;
  }
}

// The counts are unsigned but the tables print them with %d, as a signed number.
std::u16string filesPanelText(const UiStrings& strings, uint32_t filesScanned) {
  return formatCount(strings.scanner.processesScanned, int32_t(filesScanned));
}

std::u16string tracesPanelText(const UiStrings& strings, uint32_t tracesScanned) {
  return formatCount(strings.scanner.tracesScanned, int32_t(tracesScanned));
}

std::u16string objectsPanelText(const UiStrings& strings, uint32_t objectsDetected) {
  return formatCount(strings.scanner.objectsDetected, int32_t(objectsDetected));
}

// Zero detections use the Stats font group; one or more switch to the ObjectsDetected group.
const FontSpec& objectsPanelFont(const SkinConfig& skin, uint32_t objectsDetected) {
  return objectsDetected > 0 ? skin.font.objectsDetected : skin.font.stats;
}

std::u16string warningPanelText(const UiStrings& strings, uint32_t detectionCount) {
  // Exactly one detection gives the fixed Attention1 text with no number. Zero, or two or more,
  // are formatted with the count.
  if (detectionCount == 1) return strings.scanner.attention1;
  return formatCount(strings.scanner.attention2, int32_t(detectionCount));
}

std::u16string infoPanelText(const UiStrings& strings, uint32_t detectionCount) {
  if (detectionCount > 0) return formatCount(strings.scanner.infoInfected, int32_t(detectionCount));
  return strings.scanner.infoClean;
}

std::u16string copyrightLineText(const UiStrings& strings, std::u16string_view lastUpdateText) {
  return formatText(strings.scanner.copyrightText, lastUpdateText);
}

int32_t indicatorFilledWidth(uint32_t percent, int32_t width) {
  // A width of zero or less gives 0 before any arithmetic.
  if (width <= 0) return 0;
  // The result is truncated toward zero. For example, 37 percent of 150 is 55.5, which becomes 55,
  // and 45 percent of 200 becomes 90.
  const int32_t filled = int32_t(double(percent) / 100.0 * double(width));
  // A percentage above 100 would exceed the width, so it is clamped: 150 percent of 200 stays 200.
  return filled > width ? width : filled;
}

std::u16string indicatorText(uint32_t percent) {
  // For example, 42 becomes "42%".
  return decimalText(int32_t(percent)) + u"%";
}

bool shouldStartIndicatorTimer(uint32_t percent, bool alreadyStarted) {
  // Only the exact value 90 starts the timer. A bar that is painted at 89 and then at 91 never
  // starts it.
  return percent == 90 && !alreadyStarted;
}


}  // namespace vorunda
