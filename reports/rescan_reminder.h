// The rescan reminder: a one-time task of the system's scheduler that starts this program
// again 30 days after the user chose it on the exit page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/task_scheduler.h"

namespace vorunda {

// 30 days on the file-time scale: 30 x 86,400 seconds in 100-nanosecond units.
inline constexpr uint64_t kReminderDelay = 0x1792F8648000ull;

// How many names the reminder tries ("Title", "Title 2", ... "Title 300") before it gives
// up on a scheduler that reports every name as taken.
inline constexpr uint32_t kMaxReminderNames = 300;

// The run time: `now` plus exactly 30 days of 86,400 seconds, with no time-zone or
// daylight-saving correction, so the same clock minute 30 calendar days later. False when
// `now` is no valid date and time.
bool reminderRunTime(const LocalTime& now, LocalTime& runTime);

// The trigger of a run at `runTime`: its date, hour and minute.
OnceTrigger reminderTrigger(const LocalTime& runTime);

// The work item's name for attempt `number` (1, 2, 3, ...): `title` for the first,
// `title`, a blank and the number after that, at most 259 units (the title is cut so that
// the number always fits).
std::u16string reminderWorkItemName(std::u16string_view title, uint32_t number);

enum class ReminderOutcome {
  Scheduled,        // the task exists and is complete
  Incomplete,       // the task exists but a later step failed
  NoScheduler,      // COM or the scheduler could not be started
  NoName,           // every name tried was taken
  Refused,          // the scheduler refused a name for another reason
  NoClock,          // the local time was not valid
};

struct ReminderResult {
  ReminderOutcome outcome = ReminderOutcome::NoClock;
  std::u16string name;  // the name used, when a work item was created
};

// Makes the reminder: reads the clock, opens the scheduler, creates the work item under
// the first free name (stopping at a refusal that is not "name taken", or after
// kMaxReminderNames names), completes it and closes the scheduler. The window closes
// whatever the result; it is returned for tests and diagnostics.
ReminderResult scheduleRescanReminder(TaskScheduler& scheduler, Clock& clock,
                                      std::u16string_view windowTitle);

}  // namespace vorunda
