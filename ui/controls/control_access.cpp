// What assistive programs learn of the row-made controls: the role their row gives, the
// name their row gives, and the checked state of the terms box and of the radio buttons.
#include "scan_thread/scan_thread.h"
#include "ui/control_texts.h"
#include "ui/controls.h"
#include "ui/controls/control_table.h"
#include "ui/exit_page_model.h"
#include "ui/program_context.h"

namespace vorunda {
namespace {

// Only the interactive roles take keyboard focus; static text and the progress bar do not.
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
  // Reached only for a value outside the enumerators listed above.
  return false;
}

// Only the check box and the radio buttons report a checked state. The check box follows
// termsAccepted. A radio button is checked when radioSelected matches its choice number against
// the current exit choice.
bool checked(const InterfaceState& state, const ControlRow& row) {
  switch (row.role) {
    case AccessRole::CheckBox: return state.termsAccepted;
    case AccessRole::RadioButton: return radioSelected(state.exitChoice, row.choice);
    default: return false;
  }
}

}  // namespace

// The name is chosen in this order: the row's own name function, then its counter's text for the
// current count, then its titled text, then empty. For example, the files panel has no name
// function, so it is named by filesPanelText applied to the current files count.
std::u16string controlName(const ProgramContext& context, const ControlRow& row) {
  if (row.name) return row.name(context, row);
  if (row.counter) return row.counter->text(context.strings, row.counter->count(*context.results));
  return row.text ? row.text(context.strings) : std::u16string();
}

AccessFacts describeControlRow(const ProgramContext& context, const ControlRow& row) {
  AccessFacts facts;
  facts.role = row.role;
  facts.name = controlName(context, row);
  facts.checked = checked(context.state, row);
  facts.focusable = focusable(row.role);
  return facts;
}

AccessFacts describeControl(HWND window) {
  const ControlRow* row = rowOf(window);
  // A window with no row attached gets default AccessFacts.
  return row ? describeControlRow(contextOf(window), *row) : AccessFacts{};
}

std::u16string closeButtonName(const ProgramContext& context, const ControlRow&) {
  return context.strings.scanner.close;
}
std::u16string minimizeButtonName(const ProgramContext& context, const ControlRow&) {
  return context.strings.scanner.minimize;
}

}  // namespace vorunda
