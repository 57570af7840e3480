// Which controls each page change creates, hides and shows, in order, and the terms gate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_driver.h"
#include "ui/page_changes.h"

namespace vorunda {
namespace {

// Maps each Control to its enumerator name so that the expected steps can be written as readable
// strings; a value outside the listed cases yields "?", which can never match an expected line.
const char* nameOf(Control c) {
  switch (c) {
    case Control::IndicatorBar: return "IndicatorBar";
    case Control::CloseButton: return "CloseButton";
    case Control::MinimizeButton: return "MinimizeButton";
    case Control::HelpButton: return "HelpButton";
    case Control::HelpStatic: return "HelpStatic";
    case Control::ScannedFileNameStatic: return "ScannedFileNameStatic";
    case Control::CustomListView: return "CustomListView";
    case Control::CustomListViewClient: return "CustomListViewClient";
    case Control::LinkStatic: return "LinkStatic";
    case Control::BottomLeftStatic: return "BottomLeftStatic";
    case Control::TopLeftPanelStatic: return "TopLeftPanelStatic";
    case Control::TopMiddlePanelStatic: return "TopMiddlePanelStatic";
    case Control::TopRightPanelStatic: return "TopRightPanelStatic";
    case Control::ScanningStatic: return "ScanningStatic";
    case Control::StartButton: return "StartButton";
    case Control::LicenseAgreementCheckBox: return "LicenseAgreementCheckBox";
    case Control::LicenseAgreementLink: return "LicenseAgreementLink";
    case Control::NextButton1: return "NextButton1";
    case Control::BuyNowButton: return "BuyNowButton";
    case Control::InfoWindow: return "InfoWindow";
    case Control::SaveLogStatic: return "SaveLogStatic";
    case Control::RedWarningPanel: return "RedWarningPanel";
    case Control::PreviousButton: return "PreviousButton";
    case Control::Radio1: return "Radio1";
    case Control::Radio2: return "Radio2";
    case Control::Radio3: return "Radio3";
    case Control::Radio4: return "Radio4";
    case Control::Radio1Static: return "Radio1Static";
    case Control::Radio2Static: return "Radio2Static";
    case Control::Radio3Static: return "Radio3Static";
    case Control::Radio4Static: return "Radio4Static";
    case Control::Radio1DetailsStatic: return "Radio1DetailsStatic";
    case Control::Radio2DetailsStatic: return "Radio2DetailsStatic";
    case Control::Radio3DetailsStatic: return "Radio3DetailsStatic";
    case Control::Radio4DetailsStatic: return "Radio4DetailsStatic";
    case Control::NextButton2: return "NextButton2";
  }
  return "?";
}

// The driver's steps as lines "verb Control" ("create StartButton", "scan line Finished!").
std::vector<std::string> lines(const std::vector<Step>& steps) {
  std::vector<std::string> out;
  for (const Step& s : steps) {
    const std::string control = nameOf(s.control);
    switch (s.operation) {
      case 'c': out.push_back("create " + control); break;
      case 's': out.push_back("show " + control); break;
      case 'h': out.push_back("hide " + control); break;
      case 'i': out.push_back("invalidate " + control); break;
      case 'n': out.push_back("narrow " + control); break;
      // Each UTF-16 unit of the filled text is narrowed to one char, so ASCII texts such as
      // "Finished!" come out unchanged.
      case 'f': out.push_back("scan line " + std::string(s.text.begin(), s.text.end())); break;
      // The 't' and 'x' steps carry a control in the recording driver, but their lines name only
      // the action, so the expected lists need no control for them.
      case 't': out.push_back("taskbar off"); break;
      case 'x': out.push_back("start scan"); break;
      // An unknown operation letter becomes "? Control", which fails any comparison instead of
      // passing silently.
      default: out.push_back("? " + control);
    }
  }
  return out;
}

// On a fresh state, createStartPage must create the seventeen start-page controls in exactly this
// order and leave the page state at StartAndScan.
TEST(PageChanges, StartPageInItsOrder) {
  InterfaceState state;
  RecordingDriver driver(state);
  createStartPage(driver, state);
  const std::vector<std::string> expected = {
      "create IndicatorBar", "create CloseButton", "create MinimizeButton", "create HelpButton",
      "create HelpStatic", "create ScannedFileNameStatic", "create CustomListView",
      "create CustomListViewClient", "create LinkStatic", "create BottomLeftStatic",
      "create TopLeftPanelStatic", "create TopMiddlePanelStatic", "create TopRightPanelStatic",
      "create ScanningStatic", "create StartButton", "create LicenseAgreementCheckBox",
      "create LicenseAgreementLink"};
  EXPECT_EQ(lines(driver.steps), expected);
  // Starting at -1 keeps a check box that was never created apart from one created unticked (0).
  int termsAtCheckBox = -1;
  // Each entry holds a copy of the state taken at its create call, so every control must be
  // created while the page state is still None; the state may change only after the last creation.
  for (const auto& [control, seen] : driver.created) {
    if (control == Control::LicenseAgreementCheckBox) termsAtCheckBox = seen.termsAccepted;
    EXPECT_EQ(seen.pageState, PageState::None) << nameOf(control);
  }
  // Equal counts show that every create call was also recorded with a state copy, which needs the
  // driver to have been given the state to watch.
  EXPECT_EQ(driver.created.size(), expected.size());
  EXPECT_EQ(termsAtCheckBox, 1) << "the box is ticked before it is created";
  EXPECT_EQ(state.pageState, PageState::StartAndScan);
}

// From a ticked box, three clicks must flip termsAccepted 1, 0, 1, 0; each click hides or shows
// the start button to match, then invalidates the check box so it is repainted.
TEST(PageChanges, TermsBoxTogglesStart) {
  InterfaceState state;
  state.pageState = PageState::StartAndScan;
  state.termsAccepted = 1;
  RecordingDriver driver(state);
  termsBoxClicked(driver, state);
  EXPECT_EQ(state.termsAccepted, 0);
  termsBoxClicked(driver, state);
  EXPECT_EQ(state.termsAccepted, 1);
  termsBoxClicked(driver, state);
  EXPECT_EQ(state.termsAccepted, 0);
  const std::vector<std::string> expected = {
      "hide StartButton", "invalidate LicenseAgreementCheckBox",
      "show StartButton", "invalidate LicenseAgreementCheckBox",
      "hide StartButton", "invalidate LicenseAgreementCheckBox"};
  EXPECT_EQ(lines(driver.steps), expected);
}

// With the box ticked, a start click hides the check box, its link and the start button, shows the
// indicator bar and the scanning text, and only then starts the scan.
TEST(PageChanges, StartHidesTheGateShowsTheBarAndStartsOneScan) {
  InterfaceState state;
  state.pageState = PageState::StartAndScan;
  state.termsAccepted = 1;
  RecordingDriver driver(state);
  startClicked(driver, state);
  const std::vector<std::string> expected = {
      "hide LicenseAgreementCheckBox", "hide LicenseAgreementLink", "hide StartButton",
      "show IndicatorBar", "show ScanningStatic", "start scan"};
  EXPECT_EQ(lines(driver.steps), expected);
  EXPECT_EQ(state.pageState, PageState::StartAndScan) << "the page stays until the scan is over";
  // The second click must record nothing, so a stray double click cannot start a second scan.
  startClicked(driver, state);  // a stray second click
  EXPECT_EQ(driver.steps.size(), expected.size());
}

// With the box unticked, a start click must record no step at all and must leave scanStarted
// false.
TEST(PageChanges, StartIsIgnoredWhileTheBoxIsUnticked) {
  InterfaceState state;
  state.pageState = PageState::StartAndScan;
  state.termsAccepted = 0;
  RecordingDriver driver(state);
  startClicked(driver, state);
  EXPECT_TRUE(driver.steps.empty());
  EXPECT_FALSE(state.scanStarted);
}

// The page decides the scan line's text and the warning panel; the steps keep their
// order whatever the verdict.
TEST(PageChanges, ResultsPageInItsOrderForEachKindOfPage) {
  // Builds the expected results-page steps: the taskbar progress is cleared, the scan line is
  // filled and repainted before the bar is hidden, the results controls are created, and only the
  // red warning panel depends on the page, coming last.
  const auto stepsWith = [](const char* line, bool panel) {
    std::vector<std::string> steps = {
        "taskbar off", std::string("scan line ") + line, "invalidate ScannedFileNameStatic",
        "hide IndicatorBar", "create NextButton1", "create BuyNowButton", "create InfoWindow",
        "narrow ScannedFileNameStatic", "create SaveLogStatic"};
    if (panel) steps.push_back("create RedWarningPanel");
    return steps;
  };
  struct Case {
    const char* what;
    bool panel;
    const char16_t* line;
    std::vector<std::string> steps;
  } cases[] = {
      {"complete, nothing found", false, u"Finished!", stepsWith("Finished!", false)},
      {"complete, something found", true, u"Finished!", stepsWith("Finished!", true)},
      {"incomplete, nothing found", true, u"Incomplete", stepsWith("Incomplete", true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResultsPage page;
    page.warningPanel = c.panel;
    page.scanLine = c.line;
    InterfaceState state;
    state.pageState = PageState::StartAndScan;
    RecordingDriver driver(state);
    showResultsPage(driver, state, page);
    EXPECT_EQ(lines(driver.steps), c.steps);
    // A finished results page moves the state from StartAndScan to Results.
    EXPECT_EQ(state.pageState, PageState::Results);
    // The bar is hidden, so it is not painted again; a second call changes nothing.
    showResultsPage(driver, state, page);
    // Comparing with the same expected list proves that the repeated call recorded no further
    // step.
    EXPECT_EQ(lines(driver.steps), c.steps);
  }
}

}  // namespace
}  // namespace vorunda
