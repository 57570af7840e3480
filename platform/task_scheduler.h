// The system's task scheduler, as the rescan reminder uses it: one-time work items that
// start this program under the current user.
#pragma once

#include <cstdint>
#include <string>

namespace vorunda {

// The start of a one-time run, local clock time; seconds are not kept.
struct OnceTrigger {
  uint16_t year = 0, month = 0, day = 0;
  uint16_t hour = 0, minute = 0;
};

class TaskScheduler {
 public:
  virtual ~TaskScheduler() = default;

  enum class NewItem {
    Created,    // the work item exists under the name and is saved, still without a trigger
    NameTaken,  // a work item of that name exists already; it is left as it was
    Failed,     // the scheduler refused for another reason
  };

  // Connects to the scheduler: CoInitialize, then CoCreateInstance of the Task Scheduler
  // 1.0 object (in-process). False when COM cannot be initialised or the scheduler not
  // created; nothing can be scheduled then.
  virtual bool open() = 0;

  // Creates a new work item `name` and saves it at once (IPersistFile::Save, no file name,
  // remember). A name that is taken is reported before anything is written: Activate
  // finding the item counts as taken, as does NewWorkItem refusing an existing name. Only
  // after Created does finishWorkItem apply.
  virtual NewItem createWorkItem(const std::u16string& name) = 0;

  // Completes the item just created: one trigger that runs once at `trigger` (begin and
  // end on its date), the current user's account without password, the flags
  // interactive + delete when done + run only if logged on, this program's own path as
  // application, empty parameters, then saves it again. False when a step failed; the
  // item may then stay incomplete.
  virtual bool finishWorkItem(const OnceTrigger& trigger) = 0;

  // Releases the item and the scheduler (and COM, when open() initialised it).
  virtual void close() = 0;
};

#ifdef _WIN32
// Task Scheduler 1.0 through its COM interfaces.
TaskScheduler& systemTaskScheduler();
#endif

}  // namespace vorunda
