// The rescan reminder under Wine: real work items through Task Scheduler 1.0, read back
// through the same interfaces and from the scheduler's folder; the file-time arithmetic
// against the system's own conversions.
#include <windows.h>
#include <mstask.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/task_scheduler.h"
#include "utils/text.h"
#include "utils/file_time.h"
#include "reports/rescan_reminder.h"

namespace vorunda {
namespace {

// Reads the UTF-16 units as wchar_t, which is 16 bits on Windows, so the units match; the pointer
// lives only as long as `text`, so it goes straight into the call.
const wchar_t* w(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

TEST(FileTimeWin32, ConversionsMatchTheSystem) {
  // A fixed seed draws the same 20,000 file times on every run, and each assertion prints the
  // failing value.
  std::mt19937_64 random(20100319);
  for (int i = 0; i < 20000; ++i) {
    // Up to the year 3000, to the millisecond.
    const uint64_t fileTime = (random() % 440000000000000000ull) / 10000 * 10000;
    FILETIME ft;
    ft.dwLowDateTime = DWORD(fileTime);
    ft.dwHighDateTime = DWORD(fileTime >> 32);
    SYSTEMTIME st;
    // FileTimeToSystemTime applies no time zone, so this checks the plain calendar arithmetic of
    // localTimeOf, down to the day of the week.
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    LocalTime mine;
    ASSERT_TRUE(localTimeOf(fileTime, mine));
    ASSERT_EQ(mine.year, st.wYear) << fileTime;
    ASSERT_EQ(mine.month, st.wMonth) << fileTime;
    ASSERT_EQ(mine.day, st.wDay) << fileTime;
    ASSERT_EQ(mine.dayOfWeek, st.wDayOfWeek) << fileTime;
    ASSERT_EQ(mine.hour, st.wHour) << fileTime;
    ASSERT_EQ(mine.minute, st.wMinute) << fileTime;
    ASSERT_EQ(mine.second, st.wSecond) << fileTime;
    ASSERT_EQ(mine.milliseconds, st.wMilliseconds) << fileTime;
    uint64_t back = 0;
    // The round trip can be compared exactly because the value was cut to whole milliseconds, the
    // finest field compared.
    ASSERT_TRUE(fileTimeOf(mine, back));
    ASSERT_EQ(back, fileTime);
  }
}

// Always reports the same local time, so the trigger the reminder builds is known in advance.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(LocalTime time) : time_(time) {}
  uint32_t tickCount() override { return 0; }
  LocalTime localTime() override { return time_; }

 private:
  LocalTime time_;
};

// What the scheduler holds for one work item.
struct WorkItem {
  bool found = false;
  std::wstring application, parameters;
  DWORD flags = 0;
  WORD triggerCount = 0;
  TASK_TRIGGER trigger = {};
};

// Keeps COM initialized on this thread for its lifetime and holds one ITaskScheduler; remove and
// read use the interface directly, so they need ready() first.
class Scheduler {
 public:
  Scheduler() {
    CoInitialize(nullptr);
    CoCreateInstance(CLSID_CTaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskScheduler,
                     reinterpret_cast<void**>(&scheduler_));
  }
  ~Scheduler() {
    // The interface is released before CoUninitialize, while COM is still initialized on the
    // thread.
    if (scheduler_) scheduler_->Release();
    CoUninitialize();
  }
  bool ready() const { return scheduler_ != nullptr; }
  // The result is ignored, so clearing a name that does not exist is harmless before and after
  // each test.
  void remove(const std::u16string& name) { scheduler_->Delete(w(name)); }

  WorkItem read(const std::u16string& name) {
    WorkItem item;
    ITask* task = nullptr;
    if (FAILED(scheduler_->Activate(w(name), IID_ITask, reinterpret_cast<IUnknown**>(&task))))
      return item;
    item.found = true;
    LPWSTR text = nullptr;
    // The string comes from the COM task allocator and is freed here; `text` is reset to null
    // before GetParameters so a failed second call never frees the first string again.
    if (SUCCEEDED(task->GetApplicationName(&text))) item.application = text;
    CoTaskMemFree(text);
    text = nullptr;
    if (SUCCEEDED(task->GetParameters(&text))) item.parameters = text;
    CoTaskMemFree(text);
    task->GetFlags(&item.flags);
    task->GetTriggerCount(&item.triggerCount);
    ITaskTrigger* trigger = nullptr;
    if (item.triggerCount > 0 && SUCCEEDED(task->GetTrigger(0, &trigger))) {
      // Task Scheduler 1.0 needs the caller to set the structure size before GetTrigger fills it.
      item.trigger.cbTriggerSize = sizeof item.trigger;
      trigger->GetTrigger(&item.trigger);
      trigger->Release();
    }
    task->Release();
    return item;
  }

 private:
  ITaskScheduler* scheduler_ = nullptr;
};

// Returns the raw bytes of the item's .job file in the Tasks folder of the Windows directory, or
// an empty string when it cannot be opened, so empty stands for a missing file.
std::string jobFileBytes(const std::u16string& name) {
  wchar_t windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  std::wstring path = std::wstring(windows) + L"\\Tasks\\" + w(name) + L".job";
  std::ifstream file(path.c_str(), std::ios::binary);
  if (!file) return std::string();
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Checks what the fixed click at 23:16:44 on 19 March 2010 must give: one once-trigger on 18
// April, 30 days on, at 23:16 with the seconds dropped.
void expectReminder(const WorkItem& item) {
  wchar_t self[MAX_PATH] = {};
  // The reminder must name the module that scheduled it, here this test executable, with no
  // parameters.
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  ASSERT_TRUE(item.found);
  EXPECT_EQ(item.application, std::wstring(self));
  EXPECT_EQ(item.parameters, L"");
  EXPECT_EQ(item.flags, DWORD(0x2003));
  ASSERT_EQ(item.triggerCount, 1);
  const TASK_TRIGGER& t = item.trigger;
  EXPECT_EQ(t.TriggerType, TASK_TIME_TRIGGER_ONCE);
  // An end date equal to the begin date, with zero duration and interval, keeps the trigger to
  // that one day.
  EXPECT_EQ(t.rgFlags, DWORD(TASK_TRIGGER_FLAG_HAS_END_DATE));
  EXPECT_EQ(t.wBeginYear, 2010);
  EXPECT_EQ(t.wBeginMonth, 4);
  EXPECT_EQ(t.wBeginDay, 18);
  EXPECT_EQ(t.wEndYear, 2010);
  EXPECT_EQ(t.wEndMonth, 4);
  EXPECT_EQ(t.wEndDay, 18);
  EXPECT_EQ(t.wStartHour, 23);
  EXPECT_EQ(t.wStartMinute, 16);
  EXPECT_EQ(t.MinutesDuration, 0u);
  EXPECT_EQ(t.MinutesInterval, 0u);
  EXPECT_EQ(t.wRandomMinutesInterval, 0);
}

// Two reminders: the second is numbered and the first stays exactly as it was.
TEST(ReminderWin32, SecondReminderIsNumberedAndLeavesTheFirst) {
  const std::u16string title = u"Vorunda reminder test";
  const std::u16string second = title + u" 2";
  Scheduler scheduler;
  ASSERT_TRUE(scheduler.ready());
  // Removes items left by an earlier run, so the first call finds the plain title free.
  scheduler.remove(title);
  scheduler.remove(second);

  LocalTime click;
  click.year = 2010;
  click.month = 3;
  click.day = 19;
  click.hour = 23;
  click.minute = 16;
  click.second = 44;
  FixedClock clock(click);

  ReminderResult result = scheduleRescanReminder(systemTaskScheduler(), clock, title);
  EXPECT_EQ(result.outcome, ReminderOutcome::Scheduled);
  EXPECT_EQ(result.name, title);
  expectReminder(scheduler.read(title));
  // Kept so that, after the second reminder, the first item's file can be shown unchanged byte for
  // byte.
  const std::string firstBytes = jobFileBytes(title);
  EXPECT_FALSE(firstBytes.empty()) << "the work item is a .job file in the Tasks folder";

  // Same title again: the plain name is now taken, so the item is created as the title with " 2".
  result = scheduleRescanReminder(systemTaskScheduler(), clock, title);
  EXPECT_EQ(result.outcome, ReminderOutcome::Scheduled);
  EXPECT_EQ(result.name, second);
  expectReminder(scheduler.read(second));
  EXPECT_FALSE(jobFileBytes(second).empty());
  EXPECT_EQ(jobFileBytes(title), firstBytes);
  expectReminder(scheduler.read(title));

  scheduler.remove(title);
  scheduler.remove(second);
  EXPECT_FALSE(scheduler.read(title).found);
}

// With the system clock, the trigger lies 30 days of 86,400 seconds ahead.
TEST(ReminderWin32, RunsThirtyDaysAfterTheClick) {
  const std::u16string title = u"Vorunda clock test";
  Scheduler scheduler;
  ASSERT_TRUE(scheduler.ready());
  scheduler.remove(title);

  // Read before the call, so the click the reminder uses is at or after this time.
  SYSTEMTIME before;
  GetLocalTime(&before);
  ReminderResult result = scheduleRescanReminder(systemTaskScheduler(), systemClock(), title);
  ASSERT_EQ(result.outcome, ReminderOutcome::Scheduled);
  // Removed before the assertions, so a failure leaves no item behind.
  const WorkItem item = scheduler.read(title);
  scheduler.remove(title);
  ASSERT_TRUE(item.found);

  // The click's local time plus 30 days, by the system's own conversions.
  FILETIME ft;
  ASSERT_TRUE(SystemTimeToFileTime(&before, &ft));
  // ULARGE_INTEGER adds the delay as one 64-bit count, carrying from the low into the high half.
  ULARGE_INTEGER value;
  value.LowPart = ft.dwLowDateTime;
  value.HighPart = ft.dwHighDateTime;
  value.QuadPart += 0x1792F8648000ull;
  ft.dwLowDateTime = value.LowPart;
  ft.dwHighDateTime = value.HighPart;
  SYSTEMTIME expected;
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &expected));
  // The click may have crossed into the next minute after `before` was read.
  const int minutes = (item.trigger.wBeginDay - expected.wDay) * 1440 +
                      (item.trigger.wStartHour - expected.wHour) * 60 +
                      (item.trigger.wStartMinute - expected.wMinute);
  // Year and month are compared directly; `minutes` folds the day, hour and minute differences
  // into one count, so a click one minute later, even past midnight, gives 1.
  EXPECT_EQ(item.trigger.wBeginYear, expected.wYear);
  EXPECT_EQ(item.trigger.wBeginMonth, expected.wMonth);
  EXPECT_TRUE(minutes == 0 || minutes == 1) << minutes;
  EXPECT_EQ(item.trigger.wEndDay, item.trigger.wBeginDay);
}

}  // namespace
}  // namespace vorunda
