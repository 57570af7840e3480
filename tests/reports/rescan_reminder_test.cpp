// The rescan reminder: run time, names and the order of the scheduler calls.
#include "reports/rescan_reminder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "utils/text.h"
#include "support/local_time_at.h"

namespace vorunda {
namespace {

// Each case adds 30 days of 86,400 seconds and keeps the clock minute: 31 January 2010 runs
// through 28 February to 2 March, leap 2012 reaches 1 March, and 2100, no leap year, goes from 10
// February through the 28th to 12 March.
TEST(RescanReminder, RunTimeIsThirtyCalendarDaysLater) {
  const struct {
    const char* name;
    LocalTime now;
    OnceTrigger run;
  } cases[] = {
      {"evening", at(2010, 3, 19, 23, 16, 44), {2010, 4, 18, 23, 16}},
      {"31_january", at(2010, 1, 31, 9, 5, 0), {2010, 3, 2, 9, 5}},
      {"31_january_leap_year", at(2012, 1, 31, 9, 5, 0), {2012, 3, 1, 9, 5}},
      {"century_not_leap", at(2100, 2, 10, 0, 0, 0), {2100, 3, 12, 0, 0}},
      {"over_the_year", at(2010, 12, 15, 0, 59, 59), {2011, 1, 14, 0, 59}},
      // No daylight-saving correction: the same clock minute.
      {"over_a_clock_change", at(2010, 3, 10, 2, 30, 0), {2010, 4, 9, 2, 30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocalTime runTime;
    // The run time still carries the seconds; reminderTrigger drops them.
    ASSERT_TRUE(reminderRunTime(c.now, runTime));
    EXPECT_EQ(runTime.second, c.now.second);
    const OnceTrigger t = reminderTrigger(runTime);
    EXPECT_EQ(t.year, c.run.year);
    EXPECT_EQ(t.month, c.run.month);
    EXPECT_EQ(t.day, c.run.day);
    EXPECT_EQ(t.hour, c.run.hour);
    EXPECT_EQ(t.minute, c.run.minute);
  }
  // 29 February 2010 does not exist, so the call fails and leaves its output exactly as it was.
  LocalTime untouched = at(1999, 1, 1, 0, 0, 0);
  EXPECT_FALSE(reminderRunTime(at(2010, 2, 29, 0, 0, 0), untouched));
  EXPECT_EQ(untouched.year, 1999);
  EXPECT_EQ(kReminderDelay, 30ull * 86400 * 10000000);
}

// Number 1 is the bare title, later numbers append a blank and the number, and the result is cut
// to 259 units by shortening the title: " 2" leaves 257 units of title, " 123" leaves 255.
TEST(RescanReminder, WorkItemNames) {
  const std::u16string longTitle(259, u'x');
  EXPECT_EQ(reminderWorkItemName(u"Vorunda", 1), u"Vorunda");
  EXPECT_EQ(reminderWorkItemName(u"Vorunda", 2), u"Vorunda 2");
  EXPECT_EQ(reminderWorkItemName(u"Vorunda", 300), u"Vorunda 300");
  EXPECT_EQ(reminderWorkItemName(longTitle, 1), longTitle);
  EXPECT_EQ(reminderWorkItemName(longTitle, 2), std::u16string(257, u'x') + u" 2");
  EXPECT_EQ(reminderWorkItemName(longTitle + u"yz", 1), longTitle);
  EXPECT_EQ(reminderWorkItemName(longTitle, 123).size(), 259u);
}

class FixedClock final : public Clock {
 public:
  explicit FixedClock(LocalTime time) : time_(time) {}
  uint32_t tickCount() override { return 0; }
  LocalTime localTime() override { return time_; }

 private:
  LocalTime time_;
};

// A scheduler that holds some names already and refuses the names in `refused`.
class FakeScheduler final : public TaskScheduler {
 public:
  bool opens = true;
  bool finishes = true;
  // Names that answer NameTaken; each created name joins them, so a later run sees it taken.
  std::set<std::u16string> taken;
  std::set<std::u16string> refused;
  // Makes every name taken, to drive the numbering to its limit.
  bool takeEverything = false;

  // Records open, successful creates, finish and close in order; namesTried records every name
  // offered, taken and refused ones included.
  std::vector<std::string> calls;
  std::vector<std::u16string> namesTried;
  OnceTrigger trigger;

  bool open() override {
    calls.push_back("open");
    return opens;
  }
  NewItem createWorkItem(const std::u16string& name) override {
    namesTried.push_back(name);
    // The taken check comes first, so a name in both sets answers NameTaken.
    if (takeEverything || taken.count(name)) return NewItem::NameTaken;
    if (refused.count(name)) return NewItem::Failed;
    // Only a successful create is logged, so a taken or refused name leaves no entry in `calls`.
    calls.push_back("create " + toUtf8(name));
    taken.insert(name);
    return NewItem::Created;
  }
  bool finishWorkItem(const OnceTrigger& t) override {
    calls.push_back("finish");
    trigger = t;
    return finishes;
  }
  void close() override { calls.push_back("close"); }
};

TEST(RescanReminder, SchedulesUnderTheFirstFreeName) {
  FixedClock clock(at(2010, 3, 19, 23, 16, 44));
  FakeScheduler scheduler;
  ReminderResult first = scheduleRescanReminder(scheduler, clock, u"Vorunda");
  EXPECT_EQ(first.outcome, ReminderOutcome::Scheduled);
  EXPECT_EQ(first.name, u"Vorunda");
  EXPECT_EQ(scheduler.calls,
            (std::vector<std::string>{"open", "create Vorunda", "finish", "close"}));
  EXPECT_EQ(scheduler.trigger.year, 2010);
  EXPECT_EQ(scheduler.trigger.month, 4);
  EXPECT_EQ(scheduler.trigger.day, 18);
  EXPECT_EQ(scheduler.trigger.hour, 23);
  EXPECT_EQ(scheduler.trigger.minute, 16);

  // The next two reminders find the earlier names taken and never touch them.
  EXPECT_EQ(scheduleRescanReminder(scheduler, clock, u"Vorunda").name, u"Vorunda 2");
  // Cleared so that only the third run's names are checked: it starts again from the bare title
  // and tries each number in turn.
  scheduler.namesTried.clear();
  EXPECT_EQ(scheduleRescanReminder(scheduler, clock, u"Vorunda").name, u"Vorunda 3");
  EXPECT_EQ(scheduler.namesTried,
            (std::vector<std::u16string>{u"Vorunda", u"Vorunda 2", u"Vorunda 3"}));
}

TEST(RescanReminder, FailuresStopWithoutEndlessNumbering) {
  const LocalTime now = at(2010, 3, 19, 23, 16, 44);
  {
    SCOPED_TRACE("scheduler does not start");
    FixedClock clock(now);
    FakeScheduler scheduler;
    // A failed open ends the run at once with NoScheduler and no close.
    scheduler.opens = false;
    EXPECT_EQ(scheduleRescanReminder(scheduler, clock, u"Vorunda").outcome,
              ReminderOutcome::NoScheduler);
    EXPECT_EQ(scheduler.calls, std::vector<std::string>{"open"});
  }
  {
    SCOPED_TRACE("refusal other than a taken name");
    FixedClock clock(now);
    FakeScheduler scheduler;
    scheduler.taken = {u"Vorunda"};
    // The refusal of "Vorunda 2" ends the search: "Vorunda 3" is never tried, no name is returned
    // and the opened scheduler is still closed.
    scheduler.refused = {u"Vorunda 2"};
    ReminderResult result = scheduleRescanReminder(scheduler, clock, u"Vorunda");
    EXPECT_EQ(result.outcome, ReminderOutcome::Refused);
    EXPECT_EQ(result.name, u"");
    EXPECT_EQ(scheduler.namesTried, (std::vector<std::u16string>{u"Vorunda", u"Vorunda 2"}));
    EXPECT_EQ(scheduler.calls, (std::vector<std::string>{"open", "close"}));
  }
  {
    SCOPED_TRACE("every name taken");
    FixedClock clock(now);
    FakeScheduler scheduler;
    scheduler.takeEverything = true;
    EXPECT_EQ(scheduleRescanReminder(scheduler, clock, u"Vorunda").outcome,
              ReminderOutcome::NoName);
    // The search stops after kMaxReminderNames names; with the bare title as number 1 and "Vorunda
    // 300" last, that limit covers numbers 1 to 300.
    ASSERT_EQ(scheduler.namesTried.size(), kMaxReminderNames);
    EXPECT_EQ(scheduler.namesTried.back(), u"Vorunda 300");
    EXPECT_EQ(scheduler.calls, (std::vector<std::string>{"open", "close"}));
  }
  {
    SCOPED_TRACE("a later step fails");
    FixedClock clock(now);
    FakeScheduler scheduler;
    // Creation succeeds but finishing fails: the result is Incomplete and close still follows.
    scheduler.finishes = false;
    ReminderResult result = scheduleRescanReminder(scheduler, clock, u"Vorunda");
    EXPECT_EQ(result.outcome, ReminderOutcome::Incomplete);
    EXPECT_EQ(scheduler.calls,
              (std::vector<std::string>{"open", "create Vorunda", "finish", "close"}));
  }
  {
    SCOPED_TRACE("clock without a valid time");
    // Month 13 is no valid time, so the run stops with NoClock before the scheduler is opened.
    FixedClock clock(at(2010, 13, 1, 0, 0, 0));
    FakeScheduler scheduler;
    EXPECT_EQ(scheduleRescanReminder(scheduler, clock, u"Vorunda").outcome,
              ReminderOutcome::NoClock);
    EXPECT_TRUE(scheduler.calls.empty());
  }
}

}  // namespace
}  // namespace vorunda
