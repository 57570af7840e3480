// The outcome-to-page decision: what the results page shows for each lookup outcome and
// trace database state, with the shipped texts.
#include "ui/results_page.h"

#include <gtest/gtest.h>

#include <set>

#include "utils/text.h"
#include "resources/shipped_data.h"
#include "reports/incomplete_causes.h"
#include "ui/control_texts.h"
#include "utils/placeholders.h"

namespace vorunda {
namespace {

// Loads the strings for one language id from the shipped resources, so every check below runs
// against the texts that are actually shipped.
UiStrings stringsFor(uint16_t langId) {
  UiStrings strings;
  loadUiStrings(shippedResources(), langId, strings);
  return strings;
}

// Labels returned by infoKind, so a case names which information text it expects instead of
// spelling out its wording.
constexpr const char* kClean = "clean";
constexpr const char* kInfected = "infected";
constexpr const char* kIncomplete = "incomplete";
constexpr const char* kIncompleteInfected = "incomplete infected";

// Which information text of `strings` `info` is.
std::string infoKind(const UiStrings& strings, const std::u16string& info, uint32_t count) {
  // Compares the text with the clean and incomplete texts first, then with the two counted texts
  // formatted with `count`; for example, with count 3 the infected text must equal
  // formatCount(infoInfected, 3).
  const UiStrings::Scanner& w = strings.scanner;
  if (info == w.infoClean) return kClean;
  if (info == w.infoIncomplete) return kIncomplete;
  // The counted texts are tried only when count is above zero, so a page showing a zero count
  // would come back as "unknown".
  if (count > 0 && info == formatCount(w.infoInfected, int32_t(count))) return kInfected;
  if (count > 0 && info == formatCount(w.infoIncompleteInfected, int32_t(count)))
    return kIncompleteInfected;
  // Anything else is returned with its wording, so a failing case shows the unexpected text.
  return "unknown: " + toUtf8(info);
}

// Each case feeds the database state, the lookup outcome and the HTTP status to decideScanVerdict,
// then builds the English page with the detection count. An unverified database makes even a
// complete 200 reply incomplete, and its cause comes before the server's.
TEST(ResultsPage, EachOutcomeAndDatabaseStateInEnglish) {
  const UiStrings english = stringsFor(0x0409);
  struct Case {
    const char* what;
    bool databaseVerified;
    LookupOutcome outcome;
    int status;
    uint32_t detections;
    bool complete;
    bool panel;
    const char* scanLine;
    const char* warning;
    const char* cause;
    const char* info;
  } cases[] = {
      {"complete, clean", true, LookupOutcome::Complete, 200, 0, true, false, "Finished!", "", "",
       kClean},
      {"complete, one found", true, LookupOutcome::Complete, 200, 1, true, true, "Finished!",
       "ATTENTION: 1 INFECTION FOUND!", "", kInfected},
      {"complete, three found", true, LookupOutcome::Complete, 200, 3, true, true, "Finished!",
       "ATTENTION: 3 INFECTIONS FOUND!", "", kInfected},
      {"503", true, LookupOutcome::HttpStatus, 503, 0, false, true, "Incomplete",
       "ONLINE CHECK NOT COMPLETED: NO VERDICT ON THIS PC",
       "The update server answered with error 503.", kIncomplete},
      {"404 after two traces", true, LookupOutcome::HttpStatus, 404, 2, false, true, "Incomplete",
       "ONLINE CHECK NOT COMPLETED: NO VERDICT ON THIS PC",
       "The update server answered with error 404.", kIncompleteInfected},
      {"no status line", true, LookupOutcome::HttpStatus, 0, 0, false, true, "Incomplete",
       "ONLINE CHECK NOT COMPLETED: NO VERDICT ON THIS PC",
       "The answer did not come from the update server (perhaps from a proxy or a login page).",
       kIncomplete},
      {"closed early", true, LookupOutcome::ClosedEarly, 200, 1, false, true, "Incomplete",
       "ONLINE CHECK NOT COMPLETED: NO VERDICT ON THIS PC",
       "The update server broke off its answer.", kIncompleteInfected},
      {"silent", true, LookupOutcome::ReceiveFailed, 0, 0, false, true, "Incomplete",
       "ONLINE CHECK NOT COMPLETED: NO VERDICT ON THIS PC",
       "The update server's answer broke off or stopped arriving.", kIncomplete},
      {"too large", true, LookupOutcome::TooLarge, 200, 0, false, true, "Incomplete",
       "ONLINE CHECK NOT COMPLETED: NO VERDICT ON THIS PC",
       "The update server's answer was too large.", kIncomplete},
      {"deadline", true, LookupOutcome::DeadlinePassed, 200, 0, false, true, "Incomplete",
       "ONLINE CHECK NOT COMPLETED: NO VERDICT ON THIS PC",
       "The update server's answer took too long.", kIncomplete},
      {"captive portal", true, LookupOutcome::NotLookupReply, 200, 0, false, true, "Incomplete",
       "ONLINE CHECK NOT COMPLETED: NO VERDICT ON THIS PC",
       "The answer did not come from the update server (perhaps from a proxy or a login page).",
       kIncomplete},
      {"no connection", true, LookupOutcome::NoConnection, 0, 0, false, true, "Incomplete",
       "ONLINE CHECK NOT COMPLETED: NO VERDICT ON THIS PC",
       "No connection to the update server could be made.", kIncomplete},
      {"not sent", true, LookupOutcome::NotSent, 0, 0, false, true, "Incomplete",
       "ONLINE CHECK NOT COMPLETED: NO VERDICT ON THIS PC",
       "The scan could not be sent to the update server.", kIncomplete},
      {"not posted", true, LookupOutcome::NotPosted, 0, 0, false, true, "Incomplete",
       "ONLINE CHECK NOT COMPLETED: NO VERDICT ON THIS PC",
       "The scan could not be sent to the update server.", kIncomplete},
      {"database, reply complete", false, LookupOutcome::Complete, 200, 0, false, true,
       "Incomplete", "ONLINE CHECK NOT COMPLETED: NO VERDICT ON THIS PC",
       "The malware trace database built into this program is damaged.", kIncomplete},
      {"database and 503, database first", false, LookupOutcome::HttpStatus, 503, 1, false, true,
       "Incomplete", "ONLINE CHECK NOT COMPLETED: NO VERDICT ON THIS PC",
       "The malware trace database built into this program is damaged. The update server "
       "answered with error 503.",
       kIncompleteInfected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The status matters only where the cases show it: a HttpStatus outcome with status 0 reads
    // like a reply that did not come from the update server.
    const ScanVerdict verdict = decideScanVerdict(c.databaseVerified, c.outcome, c.status);
    EXPECT_EQ(verdict.complete(), c.complete);
    const ResultsPage page = resultsPageFor(english, verdict, c.detections);
    // The page's complete flag must agree with the verdict it was built from.
    EXPECT_EQ(page.complete, c.complete);
    EXPECT_EQ(page.warningPanel, c.panel);
    EXPECT_EQ(toUtf8(page.scanLine), c.scanLine);
    EXPECT_EQ(toUtf8(page.warning), c.warning);
    EXPECT_EQ(toUtf8(page.warningCause), c.cause);
    // The cause sentence from incompleteCauseText must equal the page's warningCause, and it is
    // empty for every complete case.
    EXPECT_EQ(toUtf8(incompleteCauseText(english.scanner, verdict)), c.cause);
    EXPECT_EQ(infoKind(english, page.info, c.detections), c.info);
  }
}

// In every shipped language an incomplete scan never shows the finished line or the clean
// text, names each cause in words of its own (no placeholder left), and the count of what
// was found before the failure reaches the information text.
TEST(ResultsPage, IncompleteInEveryLanguage) {
  // All nine failing outcomes, NotPosted included.
  const LookupOutcome failures[] = {
      LookupOutcome::NotPosted,     LookupOutcome::NoConnection,  LookupOutcome::NotSent,
      LookupOutcome::ClosedEarly,   LookupOutcome::ReceiveFailed, LookupOutcome::TooLarge,
      LookupOutcome::DeadlinePassed, LookupOutcome::NotLookupReply, LookupOutcome::HttpStatus};
  // English, German and French, the three shipped languages.
  for (uint16_t langId : {0x0409, 0x0407, 0x040C}) {
    SCOPED_TRACE(langId);
    const UiStrings strings = stringsFor(langId);
    const UiStrings::Scanner& w = strings.scanner;
    for (LookupOutcome outcome : failures) {
      SCOPED_TRACE(int(outcome));
      // Seven detections must show up as "7" in the information text, and zero must still avoid
      // the clean text.
      for (uint32_t detections : {0u, 7u}) {
        const ResultsPage page =
            resultsPageFor(strings, decideScanVerdict(true, outcome, 502), detections);
        EXPECT_FALSE(page.complete);
        EXPECT_TRUE(page.warningPanel);
        EXPECT_EQ(page.scanLine, w.incomplete);
        EXPECT_NE(page.scanLine, w.finished);
        EXPECT_EQ(page.warning, w.incompleteWarning);
        EXPECT_NE(page.info, w.infoClean);
        EXPECT_FALSE(page.warningCause.empty());
        // No '%' may remain in the cause and no "%d" in the information text, so every placeholder
        // has been filled in each language.
        EXPECT_EQ(page.warningCause.find(u'%'), std::u16string::npos) << toUtf8(page.warningCause);
        EXPECT_EQ(page.info.find(u"%d"), std::u16string::npos);
        if (detections > 0) {
          EXPECT_NE(page.info.find(u"7"), std::u16string::npos);
        }
      }
    }
    // The HTTP status number must reach the cause sentence in every language.
    EXPECT_NE(toUtf8(resultsPageFor(strings, decideScanVerdict(true, LookupOutcome::HttpStatus, 502), 0)
                         .warningCause)
                  .find("502"),
              std::string::npos);
    // A complete scan keeps the finished line and the shipped verdict texts.
    const ResultsPage clean = resultsPageFor(strings, decideScanVerdict(true, LookupOutcome::Complete, 200), 0);
    EXPECT_EQ(clean.scanLine, w.finished);
    EXPECT_EQ(clean.info, w.infoClean);
    EXPECT_FALSE(clean.warningPanel);
  }
}

// Each cause has its own sentence: two outcomes never read the same (but a post that was
// never made reads as one that could not be sent).
TEST(ResultsPage, CausesAreDistinct) {
  const UiStrings english = stringsFor(0x0409);
  // NotPosted is left out because it shares NotSent's sentence; each of the other eight uses
  // status 500.
  const LookupOutcome outcomes[] = {
      LookupOutcome::NoConnection, LookupOutcome::NotSent,        LookupOutcome::ClosedEarly,
      LookupOutcome::ReceiveFailed, LookupOutcome::TooLarge,      LookupOutcome::DeadlinePassed,
      LookupOutcome::NotLookupReply, LookupOutcome::HttpStatus};
  std::set<std::u16string> seen;
  // insert returns false for a sentence already seen, so any two outcomes that read the same fail
  // here.
  for (LookupOutcome outcome : outcomes)
    EXPECT_TRUE(seen.insert(incompleteCauseText(english.scanner, decideScanVerdict(true, outcome, 500))).second)
        << int(outcome);
  // The damaged-database cause must also differ from all eight server causes.
  EXPECT_TRUE(seen.insert(incompleteCauseText(english.scanner, decideScanVerdict(false, LookupOutcome::Complete, 200))).second);
}

// The waiting text appears only at exactly 99 percent while the scan has not ended; 98, an ended
// scan and 100 all give an empty line.
TEST(ResultsPage, WaitingTextOnlyAt99WhileTheScanRuns) {
  const UiStrings english = stringsFor(0x0409);
  const struct {
    uint32_t percent;
    bool ended;
    const char* text;
  } cases[] = {
      {90, false, ""},
      {98, false, ""},
      {99, false, "Waiting for the update server's reply..."},
      {99, true, ""},   // the scan has ended: the results page takes over
      {100, false, ""},  // the reply is whole
  };
  // The percent is printed with each failure, so it is clear which case broke.
  for (const auto& c : cases)
    EXPECT_EQ(toUtf8(waitingScanLineText(english, c.percent, c.ended)), c.text) << c.percent;
}

}  // namespace
}  // namespace vorunda
