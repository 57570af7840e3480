// The page changes carried out on the real windows.
#include "ui/window_pages.h"

#include "ui/controls.h"
#include "ui/list_view.h"
#include "ui/results_page.h"
#include "ui/ui_state.h"
#include "ui/window_scan_host.h"

namespace vorunda {
namespace {

HWND& handleOf(Control control) {
  ControlWindows& c = controls();
  switch (control) {
    case Control::IndicatorBar: return c.indicatorBar;
    case Control::CloseButton: return c.closeButton;
    case Control::MinimizeButton: return c.minimizeButton;
    case Control::HelpButton: return c.helpButton;
    case Control::HelpStatic: return c.helpStatic;
    case Control::ScannedFileNameStatic: return c.scannedFileNameStatic;
    case Control::CustomListView: return c.customListView;
    case Control::CustomListViewClient: return c.customListViewClient;
    case Control::LinkStatic: return c.linkStatic;
    case Control::BottomLeftStatic: return c.bottomLeftStatic;
    case Control::TopLeftPanelStatic: return c.topLeftPanelStatic;
    case Control::TopMiddlePanelStatic: return c.topMiddlePanelStatic;
    case Control::TopRightPanelStatic: return c.topRightPanelStatic;
    case Control::ScanningStatic: return c.scanningStatic;
    case Control::StartButton: return c.startButton;
    case Control::LicenseAgreementCheckBox: return c.licenseAgreementCheckBox;
    case Control::LicenseAgreementLink: return c.licenseAgreementLink;
    case Control::NextButton1: return c.nextButton1;
    case Control::BuyNowButton: return c.buyNowButton;
    case Control::InfoWindow: return c.infoWindow;
    case Control::SaveLogStatic: return c.saveLogStatic;
    case Control::RedWarningPanel: return c.redWarningPanel;
    case Control::PreviousButton: return c.previousButton;
    case Control::Radio1: return c.radio[0];
    case Control::Radio2: return c.radio[1];
    case Control::Radio3: return c.radio[2];
    case Control::Radio4: return c.radio[3];
    case Control::Radio1Static: return c.radioStatic[0];
    case Control::Radio2Static: return c.radioStatic[1];
    case Control::Radio3Static: return c.radioStatic[2];
    case Control::Radio4Static: return c.radioStatic[3];
    case Control::Radio1DetailsStatic: return c.radioDetailsStatic[0];
    case Control::Radio2DetailsStatic: return c.radioDetailsStatic[1];
    case Control::Radio3DetailsStatic: return c.radioDetailsStatic[2];
    case Control::Radio4DetailsStatic: return c.radioDetailsStatic[3];
    case Control::NextButton2: return c.nextButton2;
  }
  return c.closeButton;  // not reached: every control is listed
}

class WindowPageDriver final : public PageDriver {
 public:
  void create(Control control) override {
    HWND& handle = handleOf(control);
    switch (control) {
      case Control::IndicatorBar: handle = createIndicatorBar(); break;
      case Control::CloseButton: handle = createCloseButton(); break;
      case Control::MinimizeButton: handle = createMinimizeButton(); break;
      case Control::HelpButton: handle = createHelpButton(); break;
      case Control::HelpStatic: handle = createHelpStatic(); break;
      case Control::ScannedFileNameStatic: handle = createScannedFileNameStatic(); break;
      case Control::CustomListView: {
        ListViewSkin skin;
        fillListViewSkin(skinConfig(), uiStrings(), appSettings(), skin);
        handle = createCustomListView(mainWindow(), skin);
        break;
      }
      case Control::CustomListViewClient:
        handle = createCustomListViewClient();
        showDetectionList(&scanResults().detections);
        break;
      case Control::LinkStatic: handle = createLinkStatic(); break;
      case Control::BottomLeftStatic: handle = createBottomLeftStatic(); break;
      case Control::TopLeftPanelStatic: handle = createTopLeftPanelStatic(); break;
      case Control::TopMiddlePanelStatic: handle = createTopMiddlePanelStatic(); break;
      case Control::TopRightPanelStatic: handle = createTopRightPanelStatic(); break;
      case Control::ScanningStatic: handle = createScanningStatic(); break;
      case Control::StartButton: handle = createStartButton(); break;
      case Control::LicenseAgreementCheckBox: handle = createLicenseAgreementCheckBox(); break;
      case Control::LicenseAgreementLink: handle = createLicenseAgreementLink(); break;
      case Control::NextButton1: handle = createNextButton1(); break;
      case Control::BuyNowButton: handle = createBuyNowButton(); break;
      case Control::InfoWindow: handle = createInfoWindow(); break;
      case Control::SaveLogStatic: handle = createSaveLogStatic(); break;
      case Control::RedWarningPanel: handle = createRedWarningPanel(); break;
      case Control::PreviousButton: handle = createPreviousButton(); break;
      case Control::Radio1: handle = createRadioButton(1); break;
      case Control::Radio2: handle = createRadioButton(2); break;
      case Control::Radio3: handle = createRadioButton(3); break;
      case Control::Radio4: handle = createRadioButton(4); break;
      case Control::Radio1Static: handle = createRadioStatic(1); break;
      case Control::Radio2Static: handle = createRadioStatic(2); break;
      case Control::Radio3Static: handle = createRadioStatic(3); break;
      case Control::Radio4Static: handle = createRadioStatic(4); break;
      case Control::Radio1DetailsStatic: handle = createRadioDetailsStatic(1); break;
      case Control::Radio2DetailsStatic: handle = createRadioDetailsStatic(2); break;
      case Control::Radio3DetailsStatic: handle = createRadioDetailsStatic(3); break;
      case Control::Radio4DetailsStatic: handle = createRadioDetailsStatic(4); break;
      case Control::NextButton2: handle = createNextButton2(); break;
    }
  }
  void show(Control control) override {
    if (HWND window = handleOf(control)) ShowWindow(window, SW_SHOW);
  }
  void hide(Control control) override {
    if (HWND window = handleOf(control)) ShowWindow(window, SW_HIDE);
  }
  void invalidate(Control control) override {
    if (HWND window = handleOf(control)) InvalidateRect(window, nullptr, FALSE);
  }
  void narrowScannedLine() override {
    const SkinConfig& skin = skinConfig();
    const SkinRect& line = skin.rect.scannedFileNameStatic;
    if (HWND window = controls().scannedFileNameStatic)
      MoveWindow(window, line.x, line.y, line.width - skin.rect.saveLogButton.width, line.height,
                 TRUE);
  }
  void showScanLineText(const std::u16string& text) override {
    scanResults().progress.scannedItemText.set(text);
  }
  void clearTaskbarProgress() override {
    if (appSettings().isWindows7 && taskbarList())
      taskbarList()->SetProgressState(mainWindow(), TBPF_NOPROGRESS);
  }
  bool startScanThread() override { return startWindowScan(); }
};

}  // namespace

PageDriver& windowPageDriver() {
  static WindowPageDriver driver;
  return driver;
}

void createStartPageControls() { createStartPage(windowPageDriver(), interfaceState()); }

void showEndedScanResults() {
  const ScanResults& results = scanResults();
  showResultsPage(windowPageDriver(), interfaceState(),
                  resultsPageFor(uiStrings(), scanVerdict(results),
                                 results.progress.counters.detectionCount.load()));
}

}  // namespace vorunda
