// TaskScheduler through the Task Scheduler 1.0 COM interfaces (ITaskScheduler, ITask,
// ITaskTrigger, IPersistFile).
#include <windows.h>
#include <mstask.h>
#include <objidl.h>

#include "platform/task_scheduler.h"
#include "platform/win32/wide.h"

namespace vorunda {
namespace {

// The published identifiers, spelled out here so that no import library is needed.
constexpr GUID kClsidTaskScheduler = {
    0x148BD52A, 0xA2AB, 0x11CE, {0xB1, 0x1F, 0x00, 0xAA, 0x00, 0x53, 0x05, 0x03}};
constexpr GUID kIidTaskScheduler = {
    0x148BD527, 0xA2AB, 0x11CE, {0xB1, 0x1F, 0x00, 0xAA, 0x00, 0x53, 0x05, 0x03}};
constexpr GUID kClsidTask = {
    0x148BD520, 0xA2AB, 0x11CE, {0xB1, 0x1F, 0x00, 0xAA, 0x00, 0x53, 0x05, 0x03}};
constexpr GUID kIidTask = {
    0x148BD524, 0xA2AB, 0x11CE, {0xB1, 0x1F, 0x00, 0xAA, 0x00, 0x53, 0x05, 0x03}};
constexpr GUID kIidPersistFile = {
    0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

constexpr DWORD kReminderFlags =
    TASK_FLAG_INTERACTIVE | TASK_FLAG_DELETE_WHEN_DONE | TASK_FLAG_RUN_ONLY_IF_LOGGED_ON;

// Releasing and then nulling lets close() run any number of times, including from open() before
// anything was created, without releasing an object twice.
template <typename T>
void release(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

// Calls go in the order open, createWorkItem, finishWorkItem, close; one work item is held from
// its creation until close, so a second createWorkItem before close returns Failed.
class Win32TaskScheduler final : public TaskScheduler {
 public:
  bool open() override {
    // Dropping any earlier session first keeps each successful CoInitialize paired with one
    // CoUninitialize.
    close();
    if (FAILED(CoInitialize(nullptr))) return false;  // S_FALSE: already initialised, fine
    comInitialized_ = true;
    HRESULT hr = CoCreateInstance(kClsidTaskScheduler, nullptr, CLSCTX_INPROC_SERVER,
                                  kIidTaskScheduler, reinterpret_cast<void**>(&scheduler_));
    if (FAILED(hr) || !scheduler_) {
      // Nulled before close so that close does not release a pointer the failed call may have left
      // behind; close then undoes CoInitialize.
      scheduler_ = nullptr;
      close();
      return false;
    }
    return true;
  }

  NewItem createWorkItem(const std::u16string& name) override {
    if (!scheduler_ || task_) return NewItem::Failed;
    // NewWorkItem is meant to refuse a name in use, but not every implementation does (Wine's
    // accepts it and the save then overwrites the earlier item), so look first.
    IUnknown* existing = nullptr;
    // A successful Activate shows the name is in use; the item it returns is only released.
    if (SUCCEEDED(scheduler_->Activate(wide(name), kIidTask, &existing))) {
      release(existing);
      return NewItem::NameTaken;
    }
    IUnknown* created = nullptr;
    HRESULT hr = scheduler_->NewWorkItem(wide(name), kClsidTask, kIidTask, &created);
    // Schedulers that do refuse a name in use report it with one of these two codes.
    if (hr == HRESULT_FROM_WIN32(ERROR_FILE_EXISTS) ||
        hr == HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS))
      return NewItem::NameTaken;
    if (FAILED(hr) || !created) return NewItem::Failed;
    task_ = static_cast<ITask*>(created);
    // Saved at once, so the name is held while the item is completed.
    if (SUCCEEDED(task_->QueryInterface(kIidPersistFile, reinterpret_cast<void**>(&firstSave_))))
      firstSave_->Save(nullptr, TRUE);
    return NewItem::Created;
  }

  bool finishWorkItem(const OnceTrigger& runTime) override {
    if (!task_) return false;
    bool ok = true;
    // Every step still runs after a failure, so the item gets as much as can be set, but one
    // failure makes the result false for good.
    auto step = [&ok](HRESULT hr) { ok = SUCCEEDED(hr) && ok; };

    WORD index = 0;
    step(task_->CreateTrigger(&index, &trigger_));

    TASK_TRIGGER record;
    // Zeroing leaves every field not set below, such as the end hour and the repeat interval, at
    // zero; begin and end date are the same day.
    ZeroMemory(&record, sizeof record);
    record.cbTriggerSize = sizeof record;
    record.wBeginYear = record.wEndYear = runTime.year;
    record.wBeginMonth = record.wEndMonth = runTime.month;
    record.wBeginDay = record.wEndDay = runTime.day;
    record.wStartHour = runTime.hour;
    record.wStartMinute = runTime.minute;
    record.rgFlags = TASK_TRIGGER_FLAG_HAS_END_DATE;
    record.TriggerType = TASK_TIME_TRIGGER_ONCE;

    wchar_t user[260] = {};
    DWORD userLength = 260;
    if (!GetUserNameW(user, &userLength)) ok = false;

    if (trigger_) step(trigger_->SetTrigger(&record));
    else ok = false;
    // The account is the current user's name, with a null password.
    step(task_->SetAccountInformation(user, nullptr));
    step(task_->SetFlags(kReminderFlags));

    wchar_t path[260] = {};
    // The program's own executable becomes the task's application, with empty parameters, so the
    // reminder starts this program again.
    if (GetModuleFileNameW(nullptr, path, 260) == 0) ok = false;
    step(task_->SetApplicationName(path));
    step(task_->SetParameters(L""));

    if (SUCCEEDED(task_->QueryInterface(kIidPersistFile, reinterpret_cast<void**>(&lastSave_))))
      step(lastSave_->Save(nullptr, FALSE));
    else
      ok = false;
    return ok;
  }

  void close() override {
    release(firstSave_);
    release(lastSave_);
    release(task_);
    release(trigger_);
    release(scheduler_);
    // CoUninitialize runs only when this object's CoInitialize succeeded.
    if (comInitialized_) CoUninitialize();
    comInitialized_ = false;
  }

 private:
  bool comInitialized_ = false;
  ITaskScheduler* scheduler_ = nullptr;
  ITask* task_ = nullptr;
  ITaskTrigger* trigger_ = nullptr;
  IPersistFile* firstSave_ = nullptr;
  IPersistFile* lastSave_ = nullptr;
};

}  // namespace

TaskScheduler& systemTaskScheduler() {
  static Win32TaskScheduler instance;
  return instance;
}

}  // namespace vorunda
