// The exit page's page changes and choices.
#include "ui/exit_page_model.h"

namespace vorunda {
namespace {

// The results page's controls that the exit page covers, in the order they are hidden.
constexpr PageControl kResultsControls[] = {
    PageControl::ResultsList,    PageControl::TopLeftPanel,    PageControl::TopMiddlePanel,
    PageControl::TopRightPanel,  PageControl::ScannedFileName, PageControl::Scanning,
    PageControl::InfoWindow,     PageControl::SaveLog,         PageControl::BuyNowButton,
    PageControl::NextButton1,
};

// The exit page's controls in the order they are created.
constexpr PageControl kExitControls[] = {
    PageControl::PreviousButton, PageControl::Radio1,        PageControl::Radio2,
    PageControl::Radio3,         PageControl::Radio4,        PageControl::Radio1Label,
    PageControl::Radio2Label,    PageControl::Radio3Label,   PageControl::Radio4Label,
    PageControl::Radio1Details,  PageControl::Radio2Details, PageControl::Radio3Details,
    PageControl::Radio4Details,  PageControl::NextButton2,
};

void hideResults(std::vector<PageStep>& steps, uint32_t detectionCount) {
  for (PageControl c : kResultsControls) steps.push_back({PageOperation::Hide, c});
  if (detectionCount > 0) steps.push_back({PageOperation::Hide, PageControl::RedWarningPanel});
}

void exitControls(std::vector<PageStep>& steps, PageOperation operation) {
  for (PageControl c : kExitControls) steps.push_back({operation, c});
}

PageControl offset(PageControl first, int number) {
  if (number < 1 || number > 4) number = 1;
  return PageControl(uint8_t(first) + number - 1);
}

}  // namespace

std::vector<PageStep> buildExitPageSteps(uint32_t detectionCount) {
  std::vector<PageStep> steps;
  hideResults(steps, detectionCount);
  exitControls(steps, PageOperation::Create);
  return steps;
}

std::vector<PageStep> showExitPageSteps(uint32_t detectionCount) {
  std::vector<PageStep> steps;
  hideResults(steps, detectionCount);
  exitControls(steps, PageOperation::Show);
  return steps;
}

std::vector<PageStep> returnToResultsPageSteps(uint32_t detectionCount) {
  std::vector<PageStep> steps;
  for (PageControl c : kResultsControls) steps.push_back({PageOperation::Show, c});
  steps.push_back({PageOperation::Hide, PageControl::PreviousButton});
  if (detectionCount > 0) steps.push_back({PageOperation::Show, PageControl::RedWarningPanel});
  for (PageControl c : kExitControls)
    if (c != PageControl::PreviousButton) steps.push_back({PageOperation::Hide, c});
  return steps;
}

PageControl radioButton(int number) { return offset(PageControl::Radio1, number); }
PageControl radioLabel(int number) { return offset(PageControl::Radio1Label, number); }
PageControl radioDetails(int number) { return offset(PageControl::Radio1Details, number); }

std::vector<ExitAction> exitChoiceActions(int32_t exitChoice) {
  switch (exitChoice) {
    case 1:
      return {ExitAction::OpenOrder2Link, ExitAction::CloseWindow};
    case 2:
      return {ExitAction::OpenOrder3Link, ExitAction::WaitTwoSeconds,
              ExitAction::OpenDeepScanDownloadLink, ExitAction::CloseWindow};
    case 3:
      return {ExitAction::ScheduleReminder, ExitAction::CloseWindow};
    case 4:
      return {ExitAction::CloseWindow};
    default:
      return {};
  }
}

}  // namespace vorunda
