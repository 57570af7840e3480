// The exit page's page changes and choices.
#include "ui/exit_page_model.h"

namespace vorunda {
namespace {

// The results page's controls that the exit page covers, in the order they are hidden.
constexpr Control kResultsControls[] = {
    Control::CustomListView,       Control::TopLeftPanelStatic, Control::TopMiddlePanelStatic,
    Control::TopRightPanelStatic,  Control::ScannedFileNameStatic, Control::ScanningStatic,
    Control::InfoWindow,           Control::SaveLogStatic,      Control::BuyNowButton,
    Control::NextButton1,
};

// The exit page's controls in the order they are created.
constexpr Control kExitControls[] = {
    Control::PreviousButton,      Control::Radio1,              Control::Radio2,
    Control::Radio3,              Control::Radio4,              Control::Radio1Static,
    Control::Radio2Static,        Control::Radio3Static,        Control::Radio4Static,
    Control::Radio1DetailsStatic, Control::Radio2DetailsStatic, Control::Radio3DetailsStatic,
    Control::Radio4DetailsStatic, Control::NextButton2,
};

constexpr Control kRadioButtons[] = {Control::Radio1, Control::Radio2, Control::Radio3,
                                     Control::Radio4};

// RedWarningPanel is hidden only when there are detections, matching the condition under which
// returnToResultsPage shows it again.
void hideResults(PageDriver& driver, uint32_t detectionCount) {
  for (Control c : kResultsControls) driver.hide(c);
  if (detectionCount > 0) driver.hide(Control::RedWarningPanel);
}

}  // namespace

// The exit controls are created once; exitPageBuilt makes later visits go through showExitPage
// instead.
void buildExitPage(PageDriver& driver, InterfaceState& state, uint32_t detectionCount) {
  state.pageState = PageState::Exit;
  hideResults(driver, detectionCount);
  for (Control c : kExitControls) driver.create(c);
  state.exitPageBuilt = 1;
}

void showExitPage(PageDriver& driver, InterfaceState& state, uint32_t detectionCount) {
  state.pageState = PageState::Exit;
  hideResults(driver, detectionCount);
  for (Control c : kExitControls) driver.show(c);
}

// Ignored off the results page, so a repeated click neither creates the controls twice nor hides
// anything again.
void exitButtonClicked(PageDriver& driver, InterfaceState& state, uint32_t detectionCount) {
  if (state.pageState != PageState::Results) return;
  if (state.exitPageBuilt == 0)
    buildExitPage(driver, state, detectionCount);
  else
    showExitPage(driver, state, detectionCount);
}

// The results controls are shown and the exit controls hidden. PreviousButton is hidden first and
// skipped in the loop, so each exit control is hidden once.
void returnToResultsPage(PageDriver& driver, InterfaceState& state, uint32_t detectionCount) {
  if (state.pageState != PageState::Exit) return;
  state.pageState = PageState::Results;
  for (Control c : kResultsControls) driver.show(c);
  driver.hide(Control::PreviousButton);
  if (detectionCount > 0) driver.show(Control::RedWarningPanel);
  for (Control c : kExitControls)
    if (c != Control::PreviousButton) driver.hide(c);
}

// The number is stored unchecked. All four radios are invalidated, so both the button that lost
// the choice and the one that gained it redraw.
void chooseExit(PageDriver& driver, InterfaceState& state, int number) {
  state.exitChoice = number;
  for (Control c : kRadioButtons) driver.invalidate(c);
}

// Only on the exit page. Choice 1 opens one link, choice 2 opens two with kDeepScanLinkPause
// between them, choice 3 schedules the reminder, and choice 4 only closes. Choices 1 to 4 close
// the main window last; any other value, such as 0 before a choice, leaves the window open.
void nextButton2Clicked(ExitActions& actions, const InterfaceState& state) {
  if (state.pageState != PageState::Exit) return;
  switch (state.exitChoice) {
    case 1:
      actions.openLink(LinkKind::Order2);
      actions.closeMainWindow();
      break;
    case 2:
      actions.openLink(LinkKind::Order3);
      actions.wait(kDeepScanLinkPause);
      actions.openLink(LinkKind::DownloadRz3dorn);
      actions.closeMainWindow();
      break;
    case 3:
      actions.scheduleReminder();
      actions.closeMainWindow();
      break;
    case 4:
      actions.closeMainWindow();
      break;
    default:
      break;
  }
}

}  // namespace vorunda
