// The rescan reminder's run time, naming and order of calls.
#include "reports/rescan_reminder.h"

#include "utils/text.h"
#include "utils/file_time.h"

namespace vorunda {

bool reminderRunTime(const LocalTime& now, LocalTime& runTime) {
  uint64_t fileTime = 0;
  // An invalid `now` or a sum of 2^63 or more makes the call fail, with `runTime` left as it was.
  if (!fileTimeOf(now, fileTime)) return false;
  return localTimeOf(fileTime + kReminderDelay, runTime);
}

OnceTrigger reminderTrigger(const LocalTime& runTime) {
  // Seconds and milliseconds are dropped; the trigger works in whole minutes.
  OnceTrigger trigger;
  trigger.year = runTime.year;
  trigger.month = runTime.month;
  trigger.day = runTime.day;
  trigger.hour = runTime.hour;
  trigger.minute = runTime.minute;
  return trigger;
}

std::u16string reminderWorkItemName(std::u16string_view title, uint32_t number) {
  constexpr size_t kMaxName = 259;
  if (number <= 1) return std::u16string(title.substr(0, kMaxName));
  const std::u16string suffix = u" " + decimalText(number);
  // Example: number 12 gives the suffix " 12" of three units, so the title keeps at most 256
  // units; numbers 0 and 1 both give the plain title.
  std::u16string name(title.substr(0, kMaxName - suffix.size()));
  return name + suffix;
}

ReminderResult scheduleRescanReminder(TaskScheduler& scheduler, Clock& clock,
                                      std::u16string_view windowTitle) {
  ReminderResult result;
  LocalTime runTime;
  // Without a valid run time the outcome stays NoClock and the scheduler is never opened.
  if (!reminderRunTime(clock.localTime(), runTime)) return result;

  if (!scheduler.open()) {
    result.outcome = ReminderOutcome::NoScheduler;
    return result;
  }
  // Stays NoName only if every attempt reports the name as taken.
  result.outcome = ReminderOutcome::NoName;
  for (uint32_t number = 1; number <= kMaxReminderNames; ++number) {
    const std::u16string name = reminderWorkItemName(windowTitle, number);
    const TaskScheduler::NewItem created = scheduler.createWorkItem(name);
    if (created == TaskScheduler::NewItem::NameTaken) continue;
    if (created == TaskScheduler::NewItem::Failed) {
      result.outcome = ReminderOutcome::Refused;
      break;
    }
    result.name = name;
    // The name is recorded even when completing the item fails.
    result.outcome = scheduler.finishWorkItem(reminderTrigger(runTime))
                         ? ReminderOutcome::Scheduled
                         : ReminderOutcome::Incomplete;
    break;
  }
  // A failed open closes itself, so close is needed only on this path.
  scheduler.close();
  return result;
}

}  // namespace vorunda
