// The exit page's decisions, apart from the windows: which controls each page change
// hides, creates and shows, which radio button is drawn selected, and what the exit
// page's Next button does for each choice. The window side carries them out through
// PageDriver and ExitActions.
#pragma once

#include <cstdint>

#include "ui/interface_state.h"
#include "ui/page_changes.h"
#include "ui/redirect_links.h"

namespace vorunda {

// The first entry to the exit page: the page becomes the exit page; the results list,
// the three counter panels, the scan line and its caption, the information panel, the
// save-log link, the order button, the results page's Next button and (with detections)
// the warning panel are hidden; then PreviousButton, Radio1-4, their labels, their
// details and NextButton2 are created in this order (shown as they are created), and the
// page is marked built.
void buildExitPage(PageDriver& driver, InterfaceState& state, uint32_t detectionCount);

// Later entries: the same controls hidden, the exit page's 14 shown.
void showExitPage(PageDriver& driver, InterfaceState& state, uint32_t detectionCount);

// The results page's Next button: buildExitPage the first time, showExitPage after that.
// Ignored on any other page.
void exitButtonClicked(PageDriver& driver, InterfaceState& state, uint32_t detectionCount);

// PreviousButton: back to the results page, exactly as it was. Ignored unless the exit
// page shows.
void returnToResultsPage(PageDriver& driver, InterfaceState& state, uint32_t detectionCount);

// A radio button or its label (1-4) went down: it becomes the choice and the four radio
// buttons repaint.
void chooseExit(PageDriver& driver, InterfaceState& state, int number);

// Radio button `number` is drawn selected only when it is the current choice; a choice
// outside 1-4 leaves all four unselected.
inline bool radioSelected(int32_t exitChoice, int number) { return exitChoice == number; }

// The choice before the skin is read; CONFIG [GUI] DefaultExit replaces it when present.
inline constexpr int32_t kInitialExitChoice = 1;

// Milliseconds between the two pages of the deep-scan choice.
inline constexpr uint32_t kDeepScanLinkPause = 2000;

// What the exit page's Next button does, on the windows and the system.
class ExitActions {
 public:
  virtual ~ExitActions() = default;
  virtual void openLink(LinkKind kind) = 0;
  // Blocks the main thread (the window does not respond meanwhile).
  virtual void wait(uint32_t milliseconds) = 0;
  // The rescan reminder; its outcome does not change what follows.
  virtual void scheduleReminder() = 0;
  // WM_CLOSE to the main window.
  virtual void closeMainWindow() = 0;
};

// NextButton2, by the choice: 1 the order2 link, then close; 2 the order3 link, a pause of
// two seconds, the deep-scan download link, then close; 3 the reminder, then close;
// 4 close. Any other choice, or any page but the exit page: nothing.
void nextButton2Clicked(ExitActions& actions, const InterfaceState& state);

}  // namespace vorunda
