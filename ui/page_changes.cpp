// Page changes in their fixed orders.
#include "ui/page_changes.h"

#include <initializer_list>

namespace vorunda {

// The controls are created strictly in list order, then the terms box and its link last.
// termsAccepted is set to 1 before LicenseAgreementCheckBox is created, so the box reads a ticked
// state from its first paint, which matches StartButton being created just before it. pageState
// becomes StartAndScan only after every control exists.
void createStartPage(PageDriver& driver, InterfaceState& state) {
  for (Control control :
       {Control::IndicatorBar, Control::CloseButton, Control::MinimizeButton, Control::HelpButton,
        Control::HelpStatic, Control::ScannedFileNameStatic, Control::CustomListView,
        Control::CustomListViewClient, Control::LinkStatic, Control::BottomLeftStatic,
        Control::TopLeftPanelStatic, Control::TopMiddlePanelStatic,
        Control::TopRightPanelStatic, Control::ScanningStatic, Control::StartButton}) {
    driver.create(control);
  }
  state.termsAccepted = 1;
  driver.create(Control::LicenseAgreementCheckBox);
  driver.create(Control::LicenseAgreementLink);
  state.pageState = PageState::StartAndScan;
}

// Only the box is invalidated, not redrawn directly: it paints its tick from termsAccepted on the
// next paint. So the state must change before the invalidate.
void termsBoxClicked(PageDriver& driver, InterfaceState& state) {
  if (state.termsAccepted != 0) {
    state.termsAccepted = 0;
    driver.hide(Control::StartButton);
  } else {
    state.termsAccepted = 1;
    driver.show(Control::StartButton);
  }
  driver.invalidate(Control::LicenseAgreementCheckBox);
}

// scanStarted is set before any driver call. The result of startScanThread is not read, so
// scanStarted stays true and the three start controls stay hidden whatever it returns.
void startClicked(PageDriver& driver, InterfaceState& state) {
  if (state.pageState != PageState::StartAndScan || state.termsAccepted == 0 ||
      state.scanStarted)
    return;
  state.scanStarted = true;
  driver.hide(Control::LicenseAgreementCheckBox);
  driver.hide(Control::LicenseAgreementLink);
  driver.hide(Control::StartButton);
  driver.show(Control::IndicatorBar);
  driver.show(Control::ScanningStatic);
  driver.startScanThread();
}

// The guard makes this a one-time switch, since pageState becomes Results below. The scan line's
// text is written before its control is invalidated, and narrowScannedLine runs before
// SaveLogStatic is created beside it.
void showResultsPage(PageDriver& driver, InterfaceState& state, const ResultsPage& page) {
  if (state.pageState != PageState::StartAndScan) return;
  driver.clearTaskbarProgress();
  state.pageState = PageState::Results;
  driver.showScanLineText(page.scanLine);
  driver.invalidate(Control::ScannedFileNameStatic);
  driver.hide(Control::IndicatorBar);
  driver.create(Control::NextButton1);
  driver.create(Control::BuyNowButton);
  driver.create(Control::InfoWindow);
  driver.narrowScannedLine();
  driver.create(Control::SaveLogStatic);
  if (page.warningPanel) driver.create(Control::RedWarningPanel);
}

}  // namespace vorunda
