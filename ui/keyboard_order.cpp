// Focus order and key commands.
#include "ui/keyboard_order.h"

#include <algorithm>

namespace vorunda {

KeyCommand keyCommand(KeyKind kind, PageState page, uint32_t virtualKey, bool shift) {
  if (virtualKey == keys::kTab) return shift ? KeyCommand::PreviousStop : KeyCommand::NextStop;
  if (virtualKey == keys::kEscape)
    return page == PageState::Exit ? KeyCommand::Back : KeyCommand::None;
  switch (kind) {
    case KeyKind::None: return KeyCommand::None;
    case KeyKind::Press:
      return virtualKey == keys::kSpace || virtualKey == keys::kReturn ? KeyCommand::Activate
                                                                       : KeyCommand::None;
    case KeyKind::Choice:
      switch (virtualKey) {
        case keys::kSpace:
        case keys::kReturn: return KeyCommand::Activate;
        case keys::kDown:
        case keys::kRight: return KeyCommand::NextChoice;
        case keys::kUp:
        case keys::kLeft: return KeyCommand::PreviousChoice;
        default: return KeyCommand::None;
      }
    case KeyKind::List:
      switch (virtualKey) {
        case keys::kUp: return KeyCommand::ListUp;
        case keys::kDown: return KeyCommand::ListDown;
        case keys::kPageUp: return KeyCommand::ListPageUp;
        case keys::kPageDown: return KeyCommand::ListPageDown;
        case keys::kHome: return KeyCommand::ListFirst;
        case keys::kEnd: return KeyCommand::ListLast;
        case keys::kReturn: return KeyCommand::ListOpen;
        case keys::kSpace: return KeyCommand::ListToggle;
        case keys::kAdd:
        case keys::kPlus: return KeyCommand::ListExpand;
        case keys::kSubtract:
        case keys::kMinus: return KeyCommand::ListCollapse;
        default: return KeyCommand::None;
      }
  }
  // Reached only by a kind value outside the four named ones, which then answers no key but Tab
  // and Escape.
  return KeyCommand::None;
}

std::vector<Control> focusStops(PageState page) {
  std::vector<Control> stops;
  switch (page) {
    // Returns before Help and the home link are appended, so the list is empty before the start
    // page exists.
    case PageState::None: return stops;
    case PageState::StartAndScan:
      stops = {Control::LicenseAgreementCheckBox, Control::LicenseAgreementLink, Control::StartButton};
      break;
    case PageState::Results:
      stops = {Control::CustomListViewClient, Control::SaveLogStatic, Control::BuyNowButton,
               Control::NextButton1};
      break;
    case PageState::Exit:
      stops = {Control::Radio1Static, Control::Radio2Static, Control::Radio3Static,
               Control::Radio4Static, Control::PreviousButton, Control::NextButton2};
      break;
  }
  stops.push_back(Control::HelpStatic);
  stops.push_back(Control::LinkStatic);
  return stops;
}

std::optional<Control> nextFocusStop(PageState page, std::optional<Control> current, bool backwards,
                                     const std::function<bool(Control)>& available) {
  std::vector<Control> stops = focusStops(page);
  // Reversing the stops lets the same forward walk below serve Shift+Tab.
  if (backwards) std::reverse(stops.begin(), stops.end());
  const size_t count = stops.size();
  if (count == 0) return std::nullopt;
  // With `from` at the last position, the first try is (count - 1 + 1) % count = 0, the first
  // stop; e.g. six stops: from 5, k 1 gives stop 0.
  size_t from = count - 1;  // the position before the first one tried
  if (current) {
    auto at = std::find(stops.begin(), stops.end(), *current);
    // A current control that is no stop of this page leaves `from` as it is, so it behaves like no
    // current control.
    if (at != stops.end()) from = size_t(at - stops.begin());
  }
  // k runs up to count, so the current stop itself is tried last and is returned when it is the
  // only one available; e.g. six stops, current at 2: stops 3, 4, 5, 0, 1, 2.
  for (size_t k = 1; k <= count; ++k) {
    const Control candidate = stops[(from + k) % count];
    if (available(candidate)) return candidate;
  }
  return std::nullopt;
}

int movedChoice(int choice, bool forward) {
  // A choice outside 1-4 counts as the nearer end (0 as 1, 7 as 4). Adding 3 is one step back
  // modulo 4: choice 1 back gives (0 + 3) % 4 + 1 = 4.
  const int index = std::clamp(choice, 1, 4) - 1;
  return (index + (forward ? 1 : 3)) % 4 + 1;
}

Control choiceStop(int number) {
  // The result is Radio1Static's value plus 0-3, so this holds only while the four labels follow
  // each other in that order in Control.
  return Control(size_t(Control::Radio1Static) + size_t(std::clamp(number, 1, 4) - 1));
}

}  // namespace vorunda
