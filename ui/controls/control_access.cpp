// What assistive programs learn of the row-made controls: the role their row gives, the
// name their row gives, and the checked state of the terms box and of the radio buttons.
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/controls/control_table.h"
#include "ui/exit_page_model.h"
#include "ui/ui_state.h"

namespace vorunda {
namespace {

bool focusable(AccessRole role) {
  switch (role) {
    case AccessRole::PushButton:
    case AccessRole::CheckBox:
    case AccessRole::RadioButton:
    case AccessRole::Link:
    case AccessRole::List:
      return true;
    case AccessRole::StaticText:
    case AccessRole::ProgressBar:
      return false;
  }
  return false;
}

bool checked(const ControlRow& row) {
  switch (row.role) {
    case AccessRole::CheckBox: return interfaceState().termsAccepted;
    case AccessRole::RadioButton: return radioSelected(interfaceState().exitChoice, row.choice);
    default: return false;
  }
}

}  // namespace

std::u16string controlName(const ControlRow& row) {
  if (row.name) return row.name(row);
  if (row.counter) return row.counter->text(row.counter->count());
  return row.text ? row.text() : std::u16string();
}

AccessFacts describeControlRow(const ControlRow& row) {
  AccessFacts facts;
  facts.role = row.role;
  facts.name = controlName(row);
  facts.checked = checked(row);
  facts.focusable = focusable(row.role);
  return facts;
}

AccessFacts describeControl(HWND window) {
  const ControlRow* row = rowOf(window);
  return row ? describeControlRow(*row) : AccessFacts{};
}

std::u16string closeButtonName(const ControlRow&) { return uiStrings().scanner.close; }
std::u16string minimizeButtonName(const ControlRow&) { return uiStrings().scanner.minimize; }

}  // namespace vorunda
