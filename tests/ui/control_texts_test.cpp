// What the controls show for a state: the panels' texts with the shipped tables, the font
// group of the objects panel, drawing flags per alignment, the bar's filled width and the
// indicator timer's start and stop rule.
#include <gtest/gtest.h>

#include "utils/text.h"
#include "resources/shipped_data.h"
#include "resources/skin_config.h"
#include "resources/ui_strings.h"
#include "scan/scan_counters.h"
#include "ui/control_texts.h"

namespace vorunda {
namespace {

const UiStrings& englishStrings() {
  static UiStrings strings = [] {
    UiStrings s;
    loadUiStrings(shippedResources(), 0x0409, s);
    return s;
  }();
  return strings;
}

TEST(ControlTexts, PanelsWarningAndInfoWithTheShippedTexts) {
  const UiStrings& s = englishStrings();
  EXPECT_EQ(toUtf8(filesPanelText(s, 45)), "Processes scanned: 45");
  EXPECT_EQ(toUtf8(tracesPanelText(s, 53743)), "Malware Traces scanned: 53743");
  EXPECT_EQ(toUtf8(objectsPanelText(s, 3)), "Objects detected: 3");
  EXPECT_EQ(toUtf8(warningPanelText(s, 1)), "ATTENTION: 1 INFECTION FOUND!");
  EXPECT_EQ(toUtf8(warningPanelText(s, 2)), "ATTENTION: 2 INFECTIONS FOUND!");
  const std::string infected = toUtf8(infoPanelText(s, 4));
  EXPECT_EQ(infected.rfind("Your PC is infected with 4 malware objects.", 0), 0u) << infected;
  EXPECT_NE(infected.find("\r\n"), std::string::npos) << "several lines";
  EXPECT_EQ(infoPanelText(s, 0), s.scanner.infoClean);
  EXPECT_EQ(toUtf8(copyrightLineText(s, u"19.03.2010 23:16:44")),
            "\xC2\xA9 2026 Vorunda. Malware data of 19.03.2010 23:16:44");
}

TEST(ControlTexts, ObjectsPanelFontSwitchesAboveZero) {
  SkinConfig skin;
  EXPECT_EQ(&objectsPanelFont(skin, 0), &skin.font.stats);
  EXPECT_EQ(&objectsPanelFont(skin, 1), &skin.font.objectsDetected);
  EXPECT_EQ(&objectsPanelFont(skin, 4000000000u), &skin.font.objectsDetected);
}

TEST(ControlTexts, DrawingFlagsOfEachAlignment) {
  struct Case {
    TextAlignment alignment;
    uint32_t caption, info;
  } cases[] = {
      {TextAlignment::Center, kDrawSingleLine | kDrawVCenter | kDrawCenter, kDrawCenter},
      {TextAlignment::Right, kDrawSingleLine | kDrawVCenter | kDrawRight, kDrawRight},
      {TextAlignment::Left, kDrawSingleLine | kDrawVCenter, kDrawLeftTop},
      // Any other value is drawn centred.
      {TextAlignment(7), kDrawSingleLine | kDrawVCenter | kDrawCenter, kDrawCenter},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(captionFlags(c.alignment), c.caption) << int(c.alignment);
    EXPECT_EQ(infoPanelFlags(c.alignment), c.info) << int(c.alignment);
  }
  // The info panel is never single-line, so its line breaks give several lines.
  EXPECT_EQ(infoPanelFlags(TextAlignment::Center) & kDrawSingleLine, 0u);
}

TEST(ControlTexts, IndicatorFilledWidthAndText) {
  struct Case {
    uint32_t percent;
    int32_t width, filled;
  } cases[] = {
      {0, 720, 0}, {1, 720, 7}, {33, 720, 237}, {50, 720, 360}, {99, 720, 712},
      {100, 720, 720}, {100, 0, 0}, {250, 720, 720},  // never beyond the picture
      {33, 7, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(indicatorFilledWidth(c.percent, c.width), c.filled) << c.percent << " " << c.width;
  EXPECT_EQ(toUtf8(indicatorText(0)), "0%");
  EXPECT_EQ(toUtf8(indicatorText(100)), "100%");
}

// The bar's timer as the window runs it: started by the first paint at 90, ticking once a
// second through indicatorTimerTick until that says stop.
struct TimerRun {
  bool started = false;
  bool running = false;
  int ticks = 0;
  void paint(uint32_t percent) {
    if (shouldStartIndicatorTimer(percent, started)) started = running = true;
  }
  void tick(ScanProgress& progress) {
    if (!running) return;
    ++ticks;
    if (!indicatorTimerTick(progress)) running = false;
  }
};

TEST(ControlTexts, IndicatorTimerNeverPassesNinetyNineByItself) {
  ScanProgress progress;
  TimerRun timer;
  for (uint32_t p : {0u, 30u, 89u}) {
    progress.counters.progressPercent = p;
    timer.paint(p);
    EXPECT_FALSE(timer.started) << p;
  }
  progress.counters.progressPercent = 90;
  timer.paint(90);
  ASSERT_TRUE(timer.running);
  for (int second = 0; second < 30 && timer.running; ++second) {
    timer.tick(progress);
    timer.paint(progress.counters.progressPercent);  // each tick repaints the bar
    EXPECT_LE(progress.counters.progressPercent.load(), 99u);
  }
  EXPECT_FALSE(timer.running);
  EXPECT_EQ(progress.counters.progressPercent.load(), 99u);
  EXPECT_EQ(timer.ticks, 10);  // nine steps to 99, the tenth finds 99 and stops
}

TEST(ControlTexts, IndicatorTimerStopsAfterTheReplyAndStartsOnce) {
  ScanProgress progress;
  TimerRun timer;
  progress.counters.progressPercent = 90;
  timer.paint(90);
  timer.paint(90);  // a second paint at 90 starts no second timer
  for (int i = 0; i < 5; ++i) timer.tick(progress);
  EXPECT_EQ(progress.counters.progressPercent.load(), 95u);
  progress.counters.progressPercent = 100;  // the reply is complete
  timer.tick(progress);
  EXPECT_FALSE(timer.running);
  EXPECT_EQ(progress.counters.progressPercent.load(), 100u);
  EXPECT_FALSE(shouldStartIndicatorTimer(90, true));
}

}  // namespace
}  // namespace vorunda
