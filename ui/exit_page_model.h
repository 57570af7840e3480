// The exit page's decisions, apart from the windows: which controls each page change
// hides, creates and shows, which radio button is drawn selected, and what the exit
// page's Next button does for each choice.
#pragma once

#include <cstdint>
#include <vector>

namespace vorunda {

// The controls the results and exit pages switch between.
enum class PageControl : uint8_t {
  ResultsList,
  TopLeftPanel,
  TopMiddlePanel,
  TopRightPanel,
  ScannedFileName,
  Scanning,
  InfoWindow,
  SaveLog,
  BuyNowButton,
  NextButton1,
  RedWarningPanel,
  PreviousButton,
  Radio1, Radio2, Radio3, Radio4,
  Radio1Label, Radio2Label, Radio3Label, Radio4Label,
  Radio1Details, Radio2Details, Radio3Details, Radio4Details,
  NextButton2,
};

enum class PageOperation : uint8_t { Hide, Create, Show };

struct PageStep {
  PageOperation operation;
  PageControl control;
  bool operator==(const PageStep& other) const {
    return operation == other.operation && control == other.control;
  }
};

// The first entry to the exit page: hide the results page's controls (the warning panel
// only when there are detections), then create the exit page's 14 controls in order;
// they are shown as they are created.
std::vector<PageStep> buildExitPageSteps(uint32_t detectionCount);

// Later entries: hide as on the first, then show the 14 controls.
std::vector<PageStep> showExitPageSteps(uint32_t detectionCount);

// Back to the results: show the results page's controls, hide the back button, show the
// warning panel when there are detections, hide the choices and the Next button.
std::vector<PageStep> returnToResultsPageSteps(uint32_t detectionCount);

// The radio button, label or details of choice `number` (1-4).
PageControl radioButton(int number);
PageControl radioLabel(int number);
PageControl radioDetails(int number);

// Radio button `number` is drawn selected only when it is the current choice; a choice
// outside 1-4 leaves all four unselected.
inline bool radioSelected(int32_t exitChoice, int number) { return exitChoice == number; }

// The choice before the skin is read; CONFIG [GUI] DefaultExit replaces it when present.
inline constexpr int32_t kInitialExitChoice = 1;

// What the exit page's Next button does.
enum class ExitAction : uint8_t {
  OpenOrder2Link,            // order2, infected or clean
  OpenOrder3Link,            // order3, infected or clean
  WaitTwoSeconds,            // the main thread waits 2000 ms
  OpenDeepScanDownloadLink,  // download_rz3dorn
  ScheduleReminder,          // the rescan reminder, whatever its outcome
  CloseWindow,               // WM_CLOSE to the main window
};

inline constexpr uint32_t kDeepScanLinkPause = 2000;  // milliseconds between the two pages

// The actions of `exitChoice` in order; none for a value outside 1-4, so Next does
// nothing until a choice is made.
std::vector<ExitAction> exitChoiceActions(int32_t exitChoice);

}  // namespace vorunda
