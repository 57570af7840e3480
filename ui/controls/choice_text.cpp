// Radio1Static ... Radio4Static and Radio1DetailsStatic ... Radio4DetailsStatic: the label
// and the explanation of each of the exit page's four choices. A label is one line at its
// top-left corner; the details are several lines and do not react to the mouse.
#include "platform/win32/wide.h"
#include "ui/control_kit.h"
#include "ui/controls.h"
#include "ui/program_context.h"

namespace vorunda {
namespace {

struct ChoiceTexts {
  std::u16string UiStrings::Exit::*label;
  std::u16string UiStrings::Exit::*details;
};

// The texts of choice `number` (1-4; any other number is the fourth, Exit).
const ChoiceTexts& textsOf(int number) {
  using E = UiStrings::Exit;
  static const ChoiceTexts texts[] = {
      {&E::buy, &E::buyDetails},
      {&E::continueLabel, &E::continueDetails},
      {&E::rescan, &E::rescanDetails},
      {&E::exit, &E::exitDetails},
  };
  return texts[number >= 1 && number <= 3 ? number - 1 : 3];
}

}  // namespace

std::u16string choiceLabelName(const ProgramContext& context, const ControlRow& row) {
  return context.strings.exit.*textsOf(row.choice).label;
}

std::u16string choiceDetailsName(const ProgramContext& context, const ControlRow& row) {
  return context.strings.exit.*textsOf(row.choice).details;
}

void paintChoiceLabel(HWND window, HDC dc, const ControlRow& row) {
  ProgramContext& context = contextOf(window);
  FontGroup group = rowFontGroup(dc, context, row);
  const std::u16string& text = context.strings.exit.*textsOf(row.choice).label;
  TextOutW(dc, 0, 0, wide(text), int(text.size()));
}

void paintChoiceDetails(HWND window, HDC dc, const ControlRow& row) {
  ProgramContext& context = contextOf(window);
  FontGroup group = rowFontGroup(dc, context, row);
  drawTextIn(dc, context.strings.exit.*textsOf(row.choice).details, clientRect(window), 0);
}

}  // namespace vorunda
