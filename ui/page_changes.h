// Which controls each page change creates, hides and shows, in order, and what the
// clicks that change pages do. The decisions live here, portable and tested; the window
// side carries them out through PageDriver.
#pragma once

#include <cstdint>
#include <string>

#include "ui/interface_state.h"
#include "ui/results_page.h"

namespace vorunda {

// Every control window of the program, named after its window class.
enum class Control {
  IndicatorBar,
  CloseButton,
  MinimizeButton,
  HelpButton,
  HelpStatic,
  ScannedFileNameStatic,
  CustomListView,
  CustomListViewClient,
  LinkStatic,
  BottomLeftStatic,
  TopLeftPanelStatic,
  TopMiddlePanelStatic,
  TopRightPanelStatic,
  ScanningStatic,
  StartButton,
  LicenseAgreementCheckBox,
  LicenseAgreementLink,
  // The results page.
  NextButton1,
  BuyNowButton,
  InfoWindow,
  SaveLogStatic,
  RedWarningPanel,
  // The exit page.
  PreviousButton,
  Radio1,
  Radio2,
  Radio3,
  Radio4,
  Radio1Static,
  Radio2Static,
  Radio3Static,
  Radio4Static,
  Radio1DetailsStatic,
  Radio2DetailsStatic,
  Radio3DetailsStatic,
  Radio4DetailsStatic,
  NextButton2,
};
constexpr size_t kControlCount = size_t(Control::NextButton2) + 1;

// What a page change does to the windows.
class PageDriver {
 public:
  virtual ~PageDriver() = default;
  virtual void create(Control control) = 0;
  virtual void show(Control control) = 0;
  virtual void hide(Control control) = 0;
  virtual void invalidate(Control control) = 0;
  // Moves ScannedFileNameStatic to its place with the save-log link's width taken off.
  virtual void narrowScannedLine() = 0;
  // Writes `text` (the results page's scan line: finished or incomplete) into the current
  // item text.
  virtual void showScanLineText(const std::u16string& text) = 0;
  // Takes the progress off the taskbar button (where there is a taskbar list).
  virtual void clearTaskbarProgress() = 0;
  // Starts the scan thread without waiting for it; false when it could not be started.
  virtual bool startScanThread() = 0;
};

// Start-up's controls in their fixed order; the terms box is ticked right before the box
// is created, and the page is the start page after the last one.
void createStartPage(PageDriver& driver, InterfaceState& state);

// The licence-terms box was clicked: untick and hide Start, or tick and show Start; then
// repaint the box.
void termsBoxClicked(PageDriver& driver, InterfaceState& state);

// Start was clicked: the box, the link and Start go, the bar and the scan caption come,
// and the scan thread starts. Ignored unless the start page shows with the box ticked and
// no scan was started (Start is hidden otherwise; this guards against a stray message).
void startClicked(PageDriver& driver, InterfaceState& state);

// The switch to the results page, made once when the scan thread has ended, whatever its
// outcome. `page` gives the scan line's text and whether the warning panel is made.
void showResultsPage(PageDriver& driver, InterfaceState& state, const ResultsPage& page);

}  // namespace vorunda
