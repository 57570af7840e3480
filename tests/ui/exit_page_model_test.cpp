// The exit page: which controls each page change touches, the preselected choice and
// what the Next button does.
#include "ui/exit_page_model.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "resources/memory_resources.h"
#include "resources/shipped_data.h"
#include "resources/skin_config.h"

namespace vorunda {
namespace {

using C = PageControl;
constexpr PageOperation kHide = PageOperation::Hide, kCreate = PageOperation::Create,
                        kShow = PageOperation::Show;

const std::vector<C> kResults = {C::ResultsList,     C::TopLeftPanel, C::TopMiddlePanel,
                                 C::TopRightPanel,   C::ScannedFileName, C::Scanning,
                                 C::InfoWindow,      C::SaveLog,      C::BuyNowButton,
                                 C::NextButton1};
const std::vector<C> kChoices = {C::Radio1,        C::Radio2,        C::Radio3,
                                 C::Radio4,        C::Radio1Label,   C::Radio2Label,
                                 C::Radio3Label,   C::Radio4Label,   C::Radio1Details,
                                 C::Radio2Details, C::Radio3Details, C::Radio4Details,
                                 C::NextButton2};

std::vector<PageStep> steps(PageOperation operation, const std::vector<C>& controls) {
  std::vector<PageStep> out;
  for (C c : controls) out.push_back({operation, c});
  return out;
}

std::vector<PageStep> operator+(std::vector<PageStep> a, const std::vector<PageStep>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ExitPage, PageChangesTouchExactlyTheirControls) {
  const struct {
    const char* name;
    std::vector<PageStep> got, expected;
  } cases[] = {
      {"build_clean", buildExitPageSteps(0),
       steps(kHide, kResults) + steps(kCreate, {C::PreviousButton}) + steps(kCreate, kChoices)},
      {"build_infected", buildExitPageSteps(3),
       steps(kHide, kResults) + steps(kHide, {C::RedWarningPanel}) +
           steps(kCreate, {C::PreviousButton}) + steps(kCreate, kChoices)},
      {"show_clean", showExitPageSteps(0),
       steps(kHide, kResults) + steps(kShow, {C::PreviousButton}) + steps(kShow, kChoices)},
      {"show_infected", showExitPageSteps(1),
       steps(kHide, kResults) + steps(kHide, {C::RedWarningPanel}) +
           steps(kShow, {C::PreviousButton}) + steps(kShow, kChoices)},
      {"back_clean", returnToResultsPageSteps(0),
       steps(kShow, kResults) + steps(kHide, {C::PreviousButton}) + steps(kHide, kChoices)},
      {"back_infected", returnToResultsPageSteps(2),
       steps(kShow, kResults) + steps(kHide, {C::PreviousButton}) +
           steps(kShow, {C::RedWarningPanel}) + steps(kHide, kChoices)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.expected);
  }
}

// Leaving and returning leaves every control as the results page had it: what the exit
// page hides the way back shows, and the reverse.
TEST(ExitPage, ThereAndBackRestoresTheResultsPage) {
  for (uint32_t detections : {0u, 1u, 5u}) {
    SCOPED_TRACE(detections);
    std::set<C> visible(kResults.begin(), kResults.end());
    if (detections > 0) visible.insert(C::RedWarningPanel);
    const std::set<C> resultsPage = visible;
    auto apply = [&](const std::vector<PageStep>& change) {
      for (const PageStep& s : change) {
        if (s.operation == kHide) visible.erase(s.control);
        else visible.insert(s.control);
      }
    };
    apply(buildExitPageSteps(detections));
    std::set<C> exitPage(kChoices.begin(), kChoices.end());
    exitPage.insert(C::PreviousButton);
    EXPECT_EQ(visible, exitPage);
    for (int round = 0; round < 2; ++round) {
      apply(returnToResultsPageSteps(detections));
      EXPECT_EQ(visible, resultsPage);
      apply(showExitPageSteps(detections));
      EXPECT_EQ(visible, exitPage);
    }
  }
}

TEST(ExitPage, NextActionsByChoice) {
  using A = ExitAction;
  const struct {
    int32_t choice;
    std::vector<A> actions;
  } cases[] = {
      {1, {A::OpenOrder2Link, A::CloseWindow}},
      {2, {A::OpenOrder3Link, A::WaitTwoSeconds, A::OpenDeepScanDownloadLink, A::CloseWindow}},
      {3, {A::ScheduleReminder, A::CloseWindow}},
      {4, {A::CloseWindow}},
      {0, {}},
      {5, {}},
      {-1, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(exitChoiceActions(c.choice), c.actions) << c.choice;
  EXPECT_EQ(kDeepScanLinkPause, 2000u);
}

// The preselected choice: the shipped skin's DefaultExit (2), the initial 1 without the
// key, and a value outside 1-4 selects no radio button and gives Next nothing to do.
TEST(ExitPage, PreselectedChoiceFromTheSkin) {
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
    int32_t exitChoice = kInitialExitChoice;
    loadSkinConfig(resources, systemDateTimeFormat(), settings, skin, exitChoice);
    EXPECT_EQ(exitChoice, c.choice);
    int selected = 0;
    for (int n = 1; n <= 4; ++n) selected += radioSelected(exitChoice, n) ? n : 0;
    EXPECT_EQ(selected, c.choice >= 1 && c.choice <= 4 ? c.choice : 0);
    EXPECT_EQ(exitChoiceActions(exitChoice).empty(), selected == 0);
  }
}

TEST(ExitPage, RadioControlsByNumber) {
  const C buttons[] = {C::Radio1, C::Radio2, C::Radio3, C::Radio4};
  const C labels[] = {C::Radio1Label, C::Radio2Label, C::Radio3Label, C::Radio4Label};
  const C details[] = {C::Radio1Details, C::Radio2Details, C::Radio3Details, C::Radio4Details};
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(radioButton(n), buttons[n - 1]);
    EXPECT_EQ(radioLabel(n), labels[n - 1]);
    EXPECT_EQ(radioDetails(n), details[n - 1]);
  }
}

}  // namespace
}  // namespace vorunda
