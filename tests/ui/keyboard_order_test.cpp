// Which key does what on which kind of control, and where Tab, Shift+Tab and the arrows
// take the focus on each page.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "ui/keyboard_order.h"

namespace vorunda {
namespace {

// Each row gives a focused control's kind (or None when nothing is focused), the page, a key code
// and the Shift state, along with the command keyCommand must return for them. The page matters
// for Escape, which only goes Back on the exit page.
TEST(KeyboardOrder, KeyCommandsByKind) {
  using K = KeyKind;
  using C = KeyCommand;
  using P = PageState;
  struct Case {
    K kind;
    P page;
    uint32_t key;
    bool shift;
    // C::None means the key does nothing on that kind and page, as with Escape on the results page
    // or Left in the list.
    C expected;
  } cases[] = {
      // Tab and Shift+Tab move on every kind, with no control focused too.
      {K::Press, P::StartAndScan, keys::kTab, false, C::NextStop},
      {K::Press, P::StartAndScan, keys::kTab, true, C::PreviousStop},
      {K::Choice, P::Exit, keys::kTab, true, C::PreviousStop},
      {K::List, P::Results, keys::kTab, false, C::NextStop},
      {K::None, P::Results, keys::kTab, false, C::NextStop},
      // Escape goes back on the exit page only.
      {K::Choice, P::Exit, keys::kEscape, false, C::Back},
      {K::None, P::Exit, keys::kEscape, false, C::Back},
      {K::Press, P::Results, keys::kEscape, false, C::None},
      {K::List, P::Results, keys::kEscape, false, C::None},
      // A button, link or box: Space and Enter click; arrows and letters do nothing.
      {K::Press, P::StartAndScan, keys::kSpace, false, C::Activate},
      {K::Press, P::Results, keys::kReturn, false, C::Activate},
      {K::Press, P::Results, keys::kDown, false, C::None},
      {K::Press, P::Results, 'A', false, C::None},
      // Nothing focused: Space and Enter do nothing.
      {K::None, P::StartAndScan, keys::kSpace, false, C::None},
      {K::None, P::StartAndScan, keys::kReturn, false, C::None},
      // A choice: Space and Enter choose, the arrows move as in a radio group.
      {K::Choice, P::Exit, keys::kSpace, false, C::Activate},
      {K::Choice, P::Exit, keys::kReturn, false, C::Activate},
      {K::Choice, P::Exit, keys::kDown, false, C::NextChoice},
      {K::Choice, P::Exit, keys::kRight, false, C::NextChoice},
      {K::Choice, P::Exit, keys::kUp, false, C::PreviousChoice},
      {K::Choice, P::Exit, keys::kLeft, false, C::PreviousChoice},
      {K::Choice, P::Exit, keys::kHome, false, C::None},
      // The list.
      {K::List, P::Results, keys::kUp, false, C::ListUp},
      {K::List, P::Results, keys::kDown, false, C::ListDown},
      {K::List, P::Results, keys::kPageUp, false, C::ListPageUp},
      {K::List, P::Results, keys::kPageDown, false, C::ListPageDown},
      {K::List, P::Results, keys::kHome, false, C::ListFirst},
      {K::List, P::Results, keys::kEnd, false, C::ListLast},
      {K::List, P::Results, keys::kReturn, false, C::ListOpen},
      {K::List, P::Results, keys::kSpace, false, C::ListToggle},
      {K::List, P::Results, keys::kAdd, false, C::ListExpand},
      {K::List, P::Results, keys::kPlus, true, C::ListExpand},
      {K::List, P::Results, keys::kSubtract, false, C::ListCollapse},
      {K::List, P::Results, keys::kMinus, false, C::ListCollapse},
      {K::List, P::Results, keys::kLeft, false, C::None},
  };
  // The enums are compared and printed as ints. Every row fails on this same line, so the streamed
  // kind, page, key and Shift values are what tell which row failed.
  for (const Case& c : cases)
    EXPECT_EQ(int(keyCommand(c.kind, c.page, c.key, c.shift)), int(c.expected))
        << "kind " << int(c.kind) << " page " << int(c.page) << " key " << c.key << " shift " << c.shift;
}

// focusStops lists a page's stops in Tab order. Help and the home link close every page, and the
// page state None has no stops at all.
TEST(KeyboardOrder, StopsOfEachPage) {
  using C = Control;
  EXPECT_TRUE(focusStops(PageState::None).empty());
  // On the start page, the agreement box and its link come before Start.
  EXPECT_EQ(focusStops(PageState::StartAndScan),
            (std::vector<C>{C::LicenseAgreementCheckBox, C::LicenseAgreementLink, C::StartButton,
                            C::HelpStatic, C::LinkStatic}));
  // The results page starts at the list, and Save log comes before the order button and Exit.
  EXPECT_EQ(focusStops(PageState::Results),
            (std::vector<C>{C::CustomListViewClient, C::SaveLogStatic, C::BuyNowButton,
                            C::NextButton1, C::HelpStatic, C::LinkStatic}));
  // The exit page's four choices come first, then PreviousButton (Back) and NextButton2.
  EXPECT_EQ(focusStops(PageState::Exit),
            (std::vector<C>{C::Radio1Static, C::Radio2Static, C::Radio3Static, C::Radio4Static,
                            C::PreviousButton, C::NextButton2, C::HelpStatic, C::LinkStatic}));
}

// nextFocusStop walks the page's stops from the current one, in either direction, passing over
// hidden ones and going round at either end. For example, with Start hidden, moving forward from
// the agreement link lands on Help.
TEST(KeyboardOrder, TabMovesAmongTheShownStops) {
  using C = Control;
  using P = PageState;
  struct Case {
    const char* what;
    P page;
    // nullopt stands for no focused control. A control from another page, or one that is not a
    // stop, is treated the same way, so forward gives the first shown stop and backwards gives the
    // last.
    std::optional<C> current;
    bool backwards;
    // These controls are reported as not shown, as Start is while the box is unticked, or the
    // agreement controls are during the scan.
    std::set<C> hidden;
    // This is nullopt when no stop on the page is shown, or when there is no page yet. If the
    // current stop is the only one shown, it is returned again.
    std::optional<C> expected;
  } cases[] = {
      {"the first stop with none focused", P::StartAndScan, std::nullopt, false, {},
       C::LicenseAgreementCheckBox},
      {"the last stop backwards with none focused", P::StartAndScan, std::nullopt, true, {},
       C::LinkStatic},
      {"the next one", P::StartAndScan, C::LicenseAgreementCheckBox, false, {}, C::LicenseAgreementLink},
      {"Start hidden with the box unticked is passed over", P::StartAndScan,
       C::LicenseAgreementLink, false, {C::StartButton}, C::HelpStatic},
      {"and backwards too", P::StartAndScan, C::HelpStatic, true, {C::StartButton},
       C::LicenseAgreementLink},
      {"round from the last to the first", P::StartAndScan, C::LinkStatic, false, {},
       C::LicenseAgreementCheckBox},
      {"round from the first to the last backwards", P::StartAndScan, C::LicenseAgreementCheckBox,
       true, {}, C::LinkStatic},
      {"during the scan only Help and the home link", P::StartAndScan, C::LinkStatic, false,
       {C::LicenseAgreementCheckBox, C::LicenseAgreementLink, C::StartButton}, C::HelpStatic},
      {"the results page starts at the list", P::Results, std::nullopt, false, {},
       C::CustomListViewClient},
      {"the list, then Save log", P::Results, C::CustomListViewClient, false, {}, C::SaveLogStatic},
      {"the order button, then Exit", P::Results, C::BuyNowButton, false, {}, C::NextButton1},
      {"the fourth choice, then Back", P::Exit, C::Radio4Static, false, {}, C::PreviousButton},
      {"Back, backwards to the fourth choice", P::Exit, C::PreviousButton, true, {}, C::Radio4Static},
      {"a control of another page counts as none", P::Exit, C::NextButton1, false, {}, C::Radio1Static},
      {"a control that is no stop counts as none", P::Results, C::InfoWindow, true, {}, C::LinkStatic},
      {"the only stop shown stays", P::Results, C::LinkStatic, false,
       {C::CustomListViewClient, C::SaveLogStatic, C::BuyNowButton, C::NextButton1, C::HelpStatic},
       C::LinkStatic},
      {"nothing shown", P::Results, C::NextButton1, false,
       {C::CustomListViewClient, C::SaveLogStatic, C::BuyNowButton, C::NextButton1, C::HelpStatic,
        C::LinkStatic},
       std::nullopt},
      {"no page yet", P::None, std::nullopt, false, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    // The shown predicate passed to nextFocusStop reports every control as shown except those the
    // case lists as hidden.
    const auto shown = [&](C control) { return c.hidden.count(control) == 0; };
    // The case's description is streamed in, so a failure names the case.
    EXPECT_EQ(nextFocusStop(c.page, c.current, c.backwards, shown), c.expected) << c.what;
  }
}

// The exit page's choices are numbered 1 to 4, and movedChoice goes round at both ends. Forward
// from 4 gives 1, and backward from 1 gives 4.
TEST(KeyboardOrder, ChoiceArrowsGoRound) {
  struct Case {
    int choice;
    bool forward;
    int expected;
  } cases[] = {{1, true, 2}, {3, true, 4}, {4, true, 1}, {1, false, 4}, {2, false, 1}, {4, false, 3}};
  for (const Case& c : cases)
    EXPECT_EQ(movedChoice(c.choice, c.forward), c.expected) << c.choice << " forward " << c.forward;
  // choiceStop turns a choice number into its radio control. Here it is checked at the two ends, 1
  // and 4.
  EXPECT_EQ(choiceStop(1), Control::Radio1Static);
  EXPECT_EQ(choiceStop(4), Control::Radio4Static);
}

}  // namespace
}  // namespace vorunda
