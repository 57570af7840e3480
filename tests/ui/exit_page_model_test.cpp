// The exit page: which controls each page change touches and in which order, the
// preselected choice, choosing, and what the Next button does.
#include "ui/exit_page_model.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "resources/memory_resources.h"
#include "resources/shipped_data.h"
#include "resources/skin_config.h"
#include "recording_driver.h"

namespace vorunda {
namespace {

using C = Control;

// The results page's controls, in the order each page change is expected to touch them; the red
// warning panel is kept out of this list because it takes part only when there are detections.
const std::vector<C> kResults = {C::CustomListView,      C::TopLeftPanelStatic,
                                 C::TopMiddlePanelStatic, C::TopRightPanelStatic,
                                 C::ScannedFileNameStatic, C::ScanningStatic,
                                 C::InfoWindow,          C::SaveLogStatic,
                                 C::BuyNowButton,        C::NextButton1};
// The exit page's controls: the four radio buttons, then their labels, then their detail lines,
// then the second Next button, in the order the page changes are expected to reach them.
const std::vector<C> kChoices = {C::Radio1,       C::Radio2,       C::Radio3,
                                 C::Radio4,       C::Radio1Static, C::Radio2Static,
                                 C::Radio3Static, C::Radio4Static, C::Radio1DetailsStatic,
                                 C::Radio2DetailsStatic, C::Radio3DetailsStatic,
                                 C::Radio4DetailsStatic, C::NextButton2};

// Builds an expected recording with one step per control, all with the same operation letter and
// in list order; for example, steps('h', {A, B}) gives {{'h', A}, {'h', B}}.
std::vector<Step> steps(char operation, const std::vector<C>& controls) {
  std::vector<Step> out;
  for (C c : controls) out.push_back({operation, c});
  return out;
}

// Takes the left side by value, so it can append to that copy and return it, which lets the
// expected recordings be chained with + from left to right.
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The defaults describe an exit page that is not built yet (0) and choice 2; the page-change cases
// check that this choice comes back unchanged.
InterfaceState onPage(PageState page, uint8_t built = 0, int32_t choice = 2) {
  InterfaceState state;
  state.pageState = page;
  state.exitPageBuilt = built;
  state.exitChoice = choice;
  return state;
}

// On a first entry (built 0) the exit page's controls appear as 'c' steps, and on later entries
// (built 1) as 's' steps. The results controls are always hidden before the exit page's controls
// appear.
TEST(ExitPage, PageChangesTouchExactlyTheirControls) {
  const struct {
    const char* name;
    InterfaceState state;
    void (*change)(PageDriver&, InterfaceState&, uint32_t);
    uint32_t detections;
    std::vector<Step> expected;
    PageState page;
    uint8_t built;
  } cases[] = {
      {"first_entry_clean", onPage(PageState::Results), exitButtonClicked, 0,
       steps('h', kResults) + steps('c', {C::PreviousButton}) + steps('c', kChoices),
       PageState::Exit, 1},
      {"first_entry_infected", onPage(PageState::Results), exitButtonClicked, 3,
       steps('h', kResults) + steps('h', {C::RedWarningPanel}) +
           steps('c', {C::PreviousButton}) + steps('c', kChoices),
       PageState::Exit, 1},
      {"later_entry_clean", onPage(PageState::Results, 1), exitButtonClicked, 0,
       steps('h', kResults) + steps('s', {C::PreviousButton}) + steps('s', kChoices),
       PageState::Exit, 1},
      {"later_entry_infected", onPage(PageState::Results, 1), exitButtonClicked, 1,
       steps('h', kResults) + steps('h', {C::RedWarningPanel}) +
           steps('s', {C::PreviousButton}) + steps('s', kChoices),
       PageState::Exit, 1},
      {"back_clean", onPage(PageState::Exit, 1), returnToResultsPage, 0,
       steps('s', kResults) + steps('h', {C::PreviousButton}) + steps('h', kChoices),
       PageState::Results, 1},
      {"back_infected", onPage(PageState::Exit, 1), returnToResultsPage, 2,
       steps('s', kResults) + steps('h', {C::PreviousButton}) + steps('s', {C::RedWarningPanel}) +
           steps('h', kChoices),
       PageState::Results, 1},
      // Clicks on a page where the button does not belong change nothing.
      {"exit_button_during_scan", onPage(PageState::StartAndScan), exitButtonClicked, 0, {},
       PageState::StartAndScan, 0},
      {"exit_button_on_exit_page", onPage(PageState::Exit, 1), exitButtonClicked, 0, {},
       PageState::Exit, 1},
      {"back_on_results_page", onPage(PageState::Results, 1), returnToResultsPage, 1, {},
       PageState::Results, 1},
  };
  // Each case gets a fresh recorder and its own copy of the state, so no recording or page change
  // carries over into the next case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDriver driver;
    InterfaceState state = c.state;
    c.change(driver, state, c.detections);
    EXPECT_EQ(driver.steps, c.expected);
    EXPECT_EQ(state.pageState, c.page);
    EXPECT_EQ(state.exitPageBuilt, c.built);
    EXPECT_EQ(state.exitChoice, 2) << "page changes keep the choice";
  }
}

// Leaving and returning leaves every control as the results page had it: what the exit
// page hides the way back shows, and the reverse, any number of times.
TEST(ExitPage, ThereAndBackRestoresTheResultsPage) {
  // 0 leaves the warning panel out of both pages, while 1 and 5 check that any count above zero
  // treats the panel the same way.
  for (uint32_t detections : {0u, 1u, 5u}) {
    SCOPED_TRACE(detections);
    std::set<C> visible(kResults.begin(), kResults.end());
    if (detections > 0) visible.insert(C::RedWarningPanel);
    const std::set<C> resultsPage = visible;
    std::set<C> exitPage(kChoices.begin(), kChoices.end());
    exitPage.insert(C::PreviousButton);

    // The state starts with the exit page unbuilt, so the first round takes the 'c' path and the
    // later rounds take the 's' path.
    InterfaceState state = onPage(PageState::Results);
    auto apply = [&](void (*change)(PageDriver&, InterfaceState&, uint32_t)) {
      RecordingDriver driver;
      change(driver, state, detections);
      // Replays the recording onto the set of visible controls: 'h' removes a control, and any
      // other letter adds it, so controls reached by 'c' count as shown.
      for (const Step& s : driver.steps) {
        if (s.operation == 'h') visible.erase(s.control);
        else visible.insert(s.control);
      }
    };
    // Three rounds show that repeated trips neither lose nor add controls on either page.
    for (int round = 0; round < 3; ++round) {
      apply(exitButtonClicked);
      EXPECT_EQ(visible, exitPage);
      apply(returnToResultsPage);
      EXPECT_EQ(visible, resultsPage);
    }
  }
}

TEST(ExitPage, ChoosingSelectsOneRadioButton) {
  RecordingDriver driver;
  InterfaceState state = onPage(PageState::Exit, 1, 2);
  chooseExit(driver, state, 4);
  EXPECT_EQ(state.exitChoice, 4);
  // Choosing records one 'i' step for each of the four radio buttons, not only for the old and the
  // new choice.
  EXPECT_EQ(driver.steps, steps('i', {C::Radio1, C::Radio2, C::Radio3, C::Radio4}));
  // radioSelected is true only where n equals the choice, so exactly one button reads as selected.
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(radioSelected(state.exitChoice, n), n == 4);
}

// Records each exit action as a word in call order, so the tests can compare links, the 2000 ms
// wait, the reminder and the close without opening anything or sleeping.
class RecordingActions final : public ExitActions {
 public:
  std::vector<std::string> calls;
  void openLink(LinkKind kind) override {
    calls.push_back(kind == LinkKind::Order2            ? "order2"
                    : kind == LinkKind::Order3          ? "order3"
                    : kind == LinkKind::DownloadRz3dorn ? "download_rz3dorn"
                                                        : "other link");
  }
  void wait(uint32_t milliseconds) override { calls.push_back("wait " + std::to_string(milliseconds)); }
  void scheduleReminder() override { calls.push_back("reminder"); }
  void closeMainWindow() override { calls.push_back("close"); }
};

// Choices 1 to 4 each end with "close". A choice outside that range, or a click made while not on
// the exit page, produces no call at all.
TEST(ExitPage, NextCarriesOutTheChoice) {
  using V = std::vector<std::string>;
  const struct {
    InterfaceState state;
    V calls;
  } cases[] = {
      {onPage(PageState::Exit, 1, 1), V{"order2", "close"}},
      {onPage(PageState::Exit, 1, 2), V{"order3", "wait 2000", "download_rz3dorn", "close"}},
      {onPage(PageState::Exit, 1, 3), V{"reminder", "close"}},
      {onPage(PageState::Exit, 1, 4), V{"close"}},
      {onPage(PageState::Exit, 1, 0), V{}},
      {onPage(PageState::Exit, 1, 5), V{}},
      {onPage(PageState::Exit, 1, -1), V{}},
      {onPage(PageState::Results, 1, 4), V{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state.exitChoice);
    RecordingActions actions;
    nextButton2Clicked(actions, c.state);
    EXPECT_EQ(actions.calls, c.calls);
  }
}

// The preselected choice: the shipped skin's DefaultExit (2), the initial 1 without the
// key, and a value outside 1-4 selects no radio button and gives Next nothing to do until
// a choice is made.
TEST(ExitPage, PreselectedChoiceFromTheSkin) {
  // The shipped skin text is varied in two ways: once with its DefaultExit line removed, and once
  // with the value replaced by 7.
  const std::u16string config = shippedText(kConfigType, kConfigName);
  const struct {
    const char* name;
    std::u16string text;
    int32_t choice;
  } cases[] = {
      {"shipped", config, 2},
      {"missing", withoutLine(config, u"DefaultExit="), kInitialExitChoice},
      {"outside", replaced(config, u"DefaultExit=2", u"DefaultExit=7"), 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryResources resources;
    resources.addText(kConfigType, kConfigName, 0x0409, c.text);
    AppSettings settings;
    SkinConfig skin;
    // The state starts at kInitialExitChoice, so the "missing" case shows that loading leaves the
    // choice untouched when the key is absent.
    InterfaceState state = onPage(PageState::Exit, 1, kInitialExitChoice);
    loadSkinConfig(resources, systemDateTimeFormat(), settings, skin, state.exitChoice);
    EXPECT_EQ(state.exitChoice, c.choice);
    int selected = 0;
    // Sums the numbers of the selected buttons. With one button selected the sum equals the choice
    // (for example 2); with none selected it is 0.
    for (int n = 1; n <= 4; ++n) selected += radioSelected(state.exitChoice, n) ? n : 0;
    const bool inRange = c.choice >= 1 && c.choice <= 4;
    EXPECT_EQ(selected, inRange ? c.choice : 0);

    // The first Next call records nothing only when the choice lies outside 1 to 4. After choosing
    // 4, Next always ends with "close".
    RecordingActions actions;
    nextButton2Clicked(actions, state);
    EXPECT_EQ(actions.calls.empty(), !inRange);
    RecordingDriver driver;
    chooseExit(driver, state, 4);
    nextButton2Clicked(actions, state);
    EXPECT_EQ(actions.calls.back(), "close");
  }
}

}  // namespace
}  // namespace vorunda
