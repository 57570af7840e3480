// Detection list, scan counters and the progress feeds.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "utils/text.h"
#include "scan/detection_list.h"
#include "scan/scan_counters.h"
#include "scan/scan_observer.h"
#include "scan/recording_observer.h"

namespace vorunda {
namespace {

// One input hit. file chooses addFileHit; otherwise addTraceHit is called with Medium risk.
struct Hit {
  bool file;  // file hit (lookup reply) or trace hit
  const char* name;
  const char* location;
};

// The expected state of one list entry, with its locations in the order they were added.
struct Entry {
  const char* name;
  RiskLevel risk;
  DetectionSource source;
  std::vector<std::u16string> locations;
};

// Follows the location chain from firstLocation through next until null, keeping the stored order.
std::vector<std::u16string> locationsOf(const Detection& d) {
  std::vector<std::u16string> out;
  for (const DetectionLocation* l = d.firstLocation(); l; l = l->next()) out.push_back(l->text());
  return out;
}

// Walks the entries through first and next, then checks that size and each locationCount agree
// with what the walk found.
void expectEntries(const DetectionList& list, const std::vector<Entry>& expected) {
  std::vector<const Detection*> entries;
  for (const Detection* d = list.first(); d; d = d->next()) entries.push_back(d);
  // Asserted so the indexing below never runs past the walked entries.
  ASSERT_EQ(entries.size(), expected.size());
  EXPECT_EQ(list.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i]->name(), fromUtf8(expected[i].name));
    EXPECT_EQ(entries[i]->risk(), expected[i].risk);
    EXPECT_EQ(entries[i]->source(), expected[i].source);
    EXPECT_EQ(locationsOf(*entries[i]), expected[i].locations);
    EXPECT_EQ(entries[i]->locationCount(), expected[i].locations.size());
    // New entries start collapsed, and nothing in these cases expands one.
    EXPECT_FALSE(entries[i]->expanded);
  }
}

struct HitCase {
  const char* what;
  std::vector<Hit> hits;
  std::vector<Entry> entries;
  // objectsDetected counts every hit, detectionCount every entry, traceDetectionCount the entries
  // that a trace hit created, and fileHitCount every file hit, as the cases below bear out.
  uint32_t objectsDetected, detectionCount, traceDetectionCount, fileHitCount;
};

constexpr auto T = DetectionSource::Trace;
constexpr auto F = DetectionSource::File;
constexpr auto Low = RiskLevel::Low;
constexpr auto Med = RiskLevel::Medium;
constexpr auto High = RiskLevel::High;

TEST(DetectionList, HitsMergeByNameAndMoveTheCounters) {
  // Names are folded only over A-Z, so Ä and ä stay two entries. An entry's name, risk and source
  // come from its first hit; later hits only add locations.
  const std::vector<HitCase> cases = {
      {"names differing in A-Z case make one entry, first spelling kept",
       {{false, "Trojan.Foo", "C:\\a.exe"}, {false, "tROJAN.fOO", "C:\\b.exe"}},
       {{"Trojan.Foo", Med, T, {u"C:\\a.exe", u"C:\\b.exe"}}},
       2, 1, 1, 0},
      {"names differing outside A-Z stay apart",
       {{false, "Wurm.\xc3\x84rger", "x"}, {false, "Wurm.\xc3\xa4rger", "y"}},
       {{"Wurm.\xc3\x84rger", Med, T, {u"x"}}, {"Wurm.\xc3\xa4rger", Med, T, {u"y"}}},
       2, 2, 2, 0},
      {"the same location twice is kept twice",
       {{false, "Adware.Bar", "HKEY_CURRENT_USER\\Software\\Bar"},
        {false, "Adware.Bar", "HKEY_CURRENT_USER\\Software\\Bar"}},
       {{"Adware.Bar", Med, T,
         {u"HKEY_CURRENT_USER\\Software\\Bar", u"HKEY_CURRENT_USER\\Software\\Bar"}}},
       2, 1, 1, 0},
      {"entries keep the order of their first hit",
       {{false, "B", "1"}, {false, "A", "2"}, {false, "b", "3"}, {false, "C", "4"}},
       {{"B", Med, T, {u"1", u"3"}}, {"A", Med, T, {u"2"}}, {"C", Med, T, {u"4"}}},
       4, 3, 3, 0},
      {"a file hit joins a trace entry, which stays medium and trace",
       {{false, "Riskless.Name", "C:\\t.exe"}, {true, "RISKLESS.NAME", "C:\\f.dll"}},
       {{"Riskless.Name", Med, T, {u"C:\\t.exe", u"C:\\f.dll"}}},
       2, 1, 1, 1},
      {"a trace hit joins a file entry, which keeps its risk and source",
       {{true, "Heuristic.HiddenModule", "C:\\f.dll"}, {false, "heuristic.hiddenmodule", "k"}},
       {{"Heuristic.HiddenModule", Low, F, {u"C:\\f.dll", u"k"}}},
       2, 1, 0, 1},
      {"repeated file hits count in fileHitCount and objectsDetected",
       {{true, "Trojan.X", "a"}, {true, "trojan.x", "b"}, {true, "Riskware.Y", "c"}},
       {{"Trojan.X", High, F, {u"a", u"b"}}, {"Riskware.Y", Med, F, {u"c"}}},
       3, 2, 0, 3},
  };
  // A fresh progress and list for each case, so the counters start at zero.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScanProgress progress;
    DetectionList list(progress);
    // Trace hits always come in as Medium here, so any other risk in the table is a file hit's.
    for (const Hit& h : c.hits) {
      if (h.file)
        list.addFileHit(fromUtf8(h.name), fromUtf8(h.location));
      else
        list.addTraceHit(fromUtf8(h.name), RiskLevel::Medium, fromUtf8(h.location));
    }
    expectEntries(list, c.entries);
    EXPECT_EQ(progress.counters.objectsDetected, c.objectsDetected);
    EXPECT_EQ(progress.counters.detectionCount, c.detectionCount);
    EXPECT_EQ(progress.counters.traceDetectionCount, c.traceDetectionCount);
    EXPECT_EQ(progress.counters.fileHitCount, c.fileHitCount);
  }
}

TEST(DetectionList, FileHitRiskComesFromTheName) {
  const struct {
    const char16_t* name;
    RiskLevel risk;
  } cases[] = {
      {u"heuristic.hiddenmodule", Low},   {u"HEURISTIC.HiddenModule", Low},
      {u"heuristic.hiddenmodules", High}, {u"heuristic.hiddenmodul", High},
      {u" heuristic.hiddenmodule", High}, {u"riskware.", Med},
      {u"Riskware.Tool", Med},            {u"RISKWARE.x", Med},
      {u"riskware", High},                {u"riskwareTool", High},
      {u"riskware Tool", High},           {u"Trojan.riskware.x", High},
      {u"", High},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toUtf8(c.name));
    EXPECT_EQ(fileHitRisk(c.name), c.risk);
    ScanProgress progress;
    DetectionList list(progress);
    // Whatever a trace hit would have said, the file hit's risk is the name's.
    list.addFileHit(c.name, u"C:\\x.dll");
    // Asserted so the dereference below is never of a null entry.
    ASSERT_NE(list.first(), nullptr);
    EXPECT_EQ(list.first()->risk(), c.risk);
  }
}

TEST(DetectionList, NamesAndLocationsAreCutTo259Units) {
  ScanProgress progress;
  DetectionList list(progress);
  std::u16string longName(300, u'n');
  std::u16string longPath(400, u'p');
  // Both texts exceed the 259-unit limit.
  list.addTraceHit(longName, RiskLevel::Medium, longPath);
  // Differs only after the cut: the same entry.
  list.addFileHit(longName.substr(0, 259) + u"different tail", std::u16string(259, u'q'));
  ASSERT_EQ(list.size(), 1u);
  const Detection* d = list.first();
  // The kept name is the trace hit's, cut. The file hit's tail past the cut never counted.
  EXPECT_EQ(d->name(), longName.substr(0, 259));
  // The 400-unit location is cut to 259, and the 259-unit one is kept whole.
  EXPECT_EQ(locationsOf(*d), (std::vector<std::u16string>{std::u16string(259, u'p'),
                                                           std::u16string(259, u'q')}));
}

// An entry takes one name row, plus all its location rows when expanded or one row when collapsed.
TEST(DetectionList, RowCountFollowsTheExpandedFlags) {
  ScanProgress progress;
  DetectionList list(progress);
  EXPECT_EQ(list.rowCount(), 0u);
  for (int i = 0; i < 5; ++i) list.addTraceHit(u"Five", RiskLevel::Medium, u"loc");
  // Five hits on one name, collapsed: 1 + 1 = 2 rows.
  EXPECT_EQ(list.rowCount(), 2u);
  list.first()->expanded = true;
  // Expanded: 1 + 5 = 6 rows.
  EXPECT_EQ(list.rowCount(), 6u);
  list.addFileHit(u"One", u"loc");
  // The new collapsed entry adds 2 rows, giving 8.
  EXPECT_EQ(list.rowCount(), 8u);
  list.first()->next()->expanded = true;
  EXPECT_EQ(list.rowCount(), 8u);  // one location: name row plus one
  list.first()->expanded = false;
  // Both entries collapsed again: 2 + 2 = 4.
  EXPECT_EQ(list.rowCount(), 4u);
}

TEST(DetectionList, IdentifierTextsAreUniqueAndTurnBackIntoTheirEntry) {
  ScanProgress progress;
  DetectionList list(progress);
  for (int i = 0; i < 12; ++i)
    list.addTraceHit(u"N" + decimalText(i), RiskLevel::Medium, u"loc");
  // n3 folds onto N3, so it adds a location and no entry.
  list.addTraceHit(u"n3", RiskLevel::Medium, u"again");  // joins, no new identifier
  std::vector<std::u16string> seen;
  for (Detection* d = list.first(); d; d = d->next()) {
    for (const auto& other : seen) EXPECT_NE(other, d->identifierText());
    seen.push_back(d->identifierText());
    // find must turn each entry's own text back into that same entry.
    EXPECT_EQ(list.find(d->identifierText()), d);
  }
  EXPECT_EQ(seen.size(), 12u);
  // Texts that name no entry: what an empty or foreign window text would give.
  for (const char16_t* text : {u"", u"0", u"13", u"01", u"+1", u"-1", u" 1", u"1 ", u"x",
                               u"99999999999", u"4294967297"}) {
    SCOPED_TRACE(toUtf8(text));
    EXPECT_EQ(list.find(text), nullptr);
  }
}

// Every hit marks both detection views, whether it creates an entry or joins one: three hits make
// three calls.
TEST(DetectionList, HitsTellTheDetectionViews) {
  RecordingObserver observer;
  ScanProgress progress;
  progress.setObserver(&observer);
  DetectionList list(progress);
  list.addTraceHit(u"A", RiskLevel::Medium, u"1");
  list.addTraceHit(u"a", RiskLevel::Medium, u"2");
  list.addFileHit(u"B", u"3");
  const uint32_t views = kDetectionsPanelView | kDetectionListView;
  EXPECT_EQ(observer.calls, (std::vector<uint32_t>{views, views, views}));
}

// Traces fill the first 30 percent as tracesScanned * 30 / tracesTotal, truncated. With ten
// traces, each step adds 3.
TEST(ScanFeeds, TraceStepsWithTenRecords) {
  RecordingObserver observer;
  ScanProgress progress;
  progress.setObserver(&observer);
  progress.counters.tracesTotal = 10;
  std::vector<uint32_t> percents;
  for (int i = 0; i < 10; ++i) {
    reportScannedTrace(progress, u"C:\\trace" + decimalText(i));
    percents.push_back(progress.counters.progressPercent);
  }
  EXPECT_EQ(percents, (std::vector<uint32_t>{3, 6, 9, 12, 15, 18, 21, 24, 27, 30}));
  EXPECT_EQ(progress.counters.tracesScanned, 10u);
  EXPECT_EQ(progress.scannedItemText.get(), u"C:\\trace9");
  // The percentage moves on every step here, so every step also tells the indicator.
  const uint32_t all = kScannedItemView | kTracesPanelView | kIndicatorView;
  EXPECT_EQ(observer.calls, std::vector<uint32_t>(10, all));
}

TEST(ScanFeeds, TraceStepTellsTheIndicatorOnlyWhenThePercentageMoves) {
  RecordingObserver observer;
  ScanProgress progress;
  progress.setObserver(&observer);
  // i * 30 / 7, truncated, gives 4, 8, 12, 17, 21, 25, 30. Every step moves the percentage, so
  // every call includes the indicator.
  progress.counters.tracesTotal = 7;  // 4.28, 8.57, 12.8, ... percent
  const uint32_t quiet = kScannedItemView | kTracesPanelView;
  const uint32_t loud = quiet | kIndicatorView;
  std::vector<uint32_t> percents;
  for (int i = 0; i < 7; ++i) {
    reportScannedTrace(progress, u"t");
    percents.push_back(progress.counters.progressPercent);
  }
  EXPECT_EQ(percents, (std::vector<uint32_t>{4, 8, 12, 17, 21, 25, 30}));
  EXPECT_EQ(observer.calls, std::vector<uint32_t>(7, loud));

  // Many traces: most steps leave the percentage where it was.
  RecordingObserver many;
  ScanProgress big;
  big.setObserver(&many);
  big.counters.tracesTotal = 100;
  for (int i = 0; i < 10; ++i) reportScannedTrace(big, u"t");
  // 0.3, 0.6, 0.9, 1.2 (moves), ..., 2.1 (moves), ..., 3.0 (moves)
  std::vector<uint32_t> expected(10, quiet);
  // With 100 traces, i * 30 / 100 first reaches 1, 2 and 3 at the fourth, seventh and tenth steps.
  expected[3] = expected[6] = expected[9] = loud;
  EXPECT_EQ(many.calls, expected);
  EXPECT_EQ(big.counters.progressPercent, 3u);
}

// At or past the total the result is 30 with no division, so a total of 0 needs none. Two steps of
// three give 20, and three steps of two give 30.
TEST(ScanFeeds, TraceStepAtOrPastTheTotalIsThirty) {
  const struct {
    uint32_t total, steps;
  } cases[] = {{0, 1}, {1, 1}, {2, 3}, {3, 2}};
  for (const auto& c : cases) {
    ScanProgress progress;
    progress.counters.tracesTotal = c.total;
    for (uint32_t i = 0; i < c.steps; ++i) reportScannedTrace(progress, u"t");
    // Repeats the rule: 30 once the steps reach the total, otherwise the truncated share of 30.
    uint32_t expected = c.steps >= c.total ? 30 : c.steps * 30 / c.total;
    EXPECT_EQ(progress.counters.progressPercent, expected) << c.total << " " << c.steps;
  }
}

// Files fill 30 to 90 percent as 30 + filesScanned * 60 / filesTotal, which gives 50, 70 and 90
// for three files.
TEST(ScanFeeds, FileStepsEndWithTheOnlineLookupText) {
  RecordingObserver observer;
  ScanProgress progress;
  progress.setObserver(&observer);
  progress.setOnlineLookupText(u"Online lookup ...");
  progress.counters.progressPercent = 30;
  progress.counters.filesTotal = 3;
  const char16_t* files[] = {u"C:\\a.dll", u"C:\\b.dll", u"C:\\c.exe"};
  std::vector<uint32_t> percents;
  std::vector<std::u16string> texts;
  for (const char16_t* f : files) {
    reportScannedFile(progress, f);
    percents.push_back(progress.counters.progressPercent);
    texts.push_back(progress.scannedItemText.get());
  }
  EXPECT_EQ(percents, (std::vector<uint32_t>{50, 70, 90}));
  // The last file shows the online lookup text instead of its path.
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"C:\\a.dll", u"C:\\b.dll", u"Online lookup ..."}));
  EXPECT_EQ(progress.counters.filesScanned, 3u);
  EXPECT_EQ(observer.calls, std::vector<uint32_t>(3, kScannedItemView | kIndicatorView | kFilesPanelView));
}

// With a file total of 0, every step gives 90 and shows the lookup text, while filesScanned still
// counts each call.
TEST(ScanFeeds, FileStepWithNoOrFewerFilesCountedIsNinety) {
  ScanProgress progress;
  progress.setOnlineLookupText(u"lookup");
  progress.counters.filesTotal = 0;
  reportScannedFile(progress, u"C:\\x.dll");
  EXPECT_EQ(progress.counters.progressPercent, 90u);
  EXPECT_EQ(progress.scannedItemText.get(), u"lookup");
  reportScannedFile(progress, u"C:\\y.dll");
  EXPECT_EQ(progress.counters.progressPercent, 90u);
  EXPECT_EQ(progress.counters.filesScanned, 2u);
}

// Each tick raises the percentage by one and tells the indicator. The tick that finds it at 99
// changes nothing and returns false.
TEST(ScanFeeds, IndicatorTimerCreepsToNinetyNineAndNeverLowers) {
  RecordingObserver observer;
  ScanProgress progress;
  progress.setObserver(&observer);
  progress.counters.progressPercent = 90;
  std::vector<uint32_t> percents;
  while (indicatorTimerTick(progress)) percents.push_back(progress.counters.progressPercent);
  EXPECT_EQ(percents, (std::vector<uint32_t>{91, 92, 93, 94, 95, 96, 97, 98, 99}));
  EXPECT_EQ(progress.counters.progressPercent, 99u);  // the stopping tick left it
  // Ten calls: nine rising ticks plus the stopping one, which still tells the indicator.
  EXPECT_EQ(observer.calls, std::vector<uint32_t>(10, kIndicatorView));

  progress.counters.progressPercent = 100;  // the reply is complete
  // At 100 the tick stops without lowering the value.
  EXPECT_FALSE(indicatorTimerTick(progress));
  EXPECT_EQ(progress.counters.progressPercent, 100u);
}

// set keeps at most 259 units and replaces the whole previous text each time.
TEST(ScannedItemText, CutsToTheItemLength) {
  ScannedItemText text;
  text.set(std::u16string(300, u'x'));
  EXPECT_EQ(text.get(), std::u16string(259, u'x'));
  text.set(u"abcdefgh");
  EXPECT_EQ(text.get(), u"abcdefgh");  // a shorter text replaces the whole longer one
  text.set(u"");
  EXPECT_EQ(text.get(), u"");
}

// mark returns only the bits not already pending, so repeated steps before a repaint never
// invalidate a view twice. take clears and returns only the bits that were pending.
TEST(PendingViews, MarksOnlyFreshViewsUntilTaken) {
  PendingViews pending;
  EXPECT_EQ(pending.mark(kScannedItemView | kIndicatorView), kScannedItemView | kIndicatorView);
  // A second step before any repaint invalidates nothing again.
  EXPECT_EQ(pending.mark(kScannedItemView | kIndicatorView), 0u);
  EXPECT_EQ(pending.mark(kIndicatorView | kTracesPanelView), kTracesPanelView);
  // Painting the indicator takes its bit; the next step marks it afresh.
  EXPECT_EQ(pending.take(kIndicatorView), kIndicatorView);
  EXPECT_EQ(pending.take(kIndicatorView), 0u);
  EXPECT_EQ(pending.pending(), kScannedItemView | kTracesPanelView);
  EXPECT_EQ(pending.mark(kScannedItemView | kIndicatorView), kIndicatorView);
}

// The scan thread appends hits and sets the item text while this thread walks the list
// and reads the text, as the painting does. Each entry and location is checked for being
// complete; each text for being one whole text. Run in the sanitizer build, a torn or
// freed read shows as an error there.
TEST(DetectionListThreads, ReaderWalksWhileTheScanThreadAppends) {
  ScanProgress progress;
  DetectionList list(progress);
  constexpr int kHits = 3000;
  std::atomic<bool> done{false};

  std::thread scan([&] {
    for (int i = 0; i < kHits; ++i) {
      // Every third hit repeats an earlier name; names and locations carry their number.
      int n = (i % 3 == 2) ? i - 1 : i;
      // Up to 279 padding units push some names past the 259-unit cut, while the number stays in
      // the kept part.
      std::u16string name = u"Malware." + decimalText(n) + std::u16string(n % 280, u'z');
      // Locations vary too, with up to 299 slashes, so some of them are cut.
      list.addTraceHit(name, RiskLevel::Medium, u"loc" + decimalText(n) + std::u16string(i % 300, u'/'));
      // A text of one repeated letter: a mix of two texts shows as two letters.
      progress.scannedItemText.set(std::u16string(1 + i % 259, char16_t(u'a' + i % 26)));
    }
    // The release pairs with the acquire below, so the last appends are visible before the final
    // walk.
    done.store(true, std::memory_order_release);
  });

  uint32_t walks = 0;
  bool finished = false;
  while (!finished) {
    // Read before the walk, so the walk that sees true runs after every append and checks the
    // finished list.
    finished = done.load(std::memory_order_acquire);
    // Entries are only ever appended, so the walk must reach at least the count read before it.
    uint32_t countBefore = list.size();
    uint32_t walked = 0;
    for (const Detection* d = list.first(); d; d = d->next()) {
      ++walked;
      ASSERT_EQ(d->name().compare(0, 8, u"Malware."), 0);
      ASSERT_LE(d->name().size(), kMaxItemText);
      // The count is read before the chain walk. Locations appended meanwhile can make the chain
      // longer, never shorter.
      uint32_t count = d->locationCount();
      ASSERT_GE(count, 1u);
      uint32_t locations = 0;
      for (const DetectionLocation* l = d->firstLocation(); l; l = l->next()) {
        ++locations;
        ASSERT_EQ(l->text().compare(0, 3, u"loc"), 0);
      }
      ASSERT_GE(locations, count);
      ASSERT_EQ(d->risk(), RiskLevel::Medium);
    }
    ASSERT_GE(walked, countBefore);
    std::u16string text = progress.scannedItemText.get();
    if (!text.empty()) {
      // The text must be one repeated letter; two different letters would mean parts of two texts.
      ASSERT_EQ(text, std::u16string(text.size(), text[0]));
    }
    ++walks;
  }
  scan.join();
  EXPECT_GE(walks, 1u);
  // Entries: every i not of the form 3k+2 (those repeat the name of i - 1).
  uint32_t entries = 0;
  for (int i = 0; i < kHits; ++i)
    if (i % 3 != 2) ++entries;
  EXPECT_EQ(list.size(), entries);
  EXPECT_EQ(progress.counters.objectsDetected, uint32_t(kHits));
  EXPECT_EQ(progress.counters.detectionCount, entries);
}

}  // namespace
}  // namespace vorunda
