// The exit page's changes and choices carried out on the windows and the system.
#include "ui/exit_page.h"

#include <windows.h>

#include "platform/clock.h"
#include "platform/task_scheduler.h"
#include "reports/rescan_reminder.h"
#include "ui/accessibility.h"
#include "ui/exit_page_model.h"
#include "ui/open_redirect_link.h"
#include "ui/ui_state.h"
#include "ui/window_pages.h"

namespace vorunda {
namespace {

uint32_t detectionCount() { return scanResults().progress.counters.detectionCount.load(); }

class WindowExitActions final : public ExitActions {
 public:
  void openLink(LinkKind kind) override { OpenRedirectLink(kind); }
  void wait(uint32_t milliseconds) override { Sleep(milliseconds); }
  void scheduleReminder() override {
    scheduleRescanReminder(systemTaskScheduler(), systemClock(), uiStrings().scanner.windowTitle);
  }
  void closeMainWindow() override { SendMessageW(mainWindow(), WM_CLOSE, 0, 0); }
};

}  // namespace

void openExitPage() { exitButtonClicked(windowPageDriver(), interfaceState(), detectionCount()); }

void backFromExitPage() {
  returnToResultsPage(windowPageDriver(), interfaceState(), detectionCount());
}

void chooseExit(int number) {
  const int before = interfaceState().exitChoice;
  vorunda::chooseExit(windowPageDriver(), interfaceState(), number);
  if (before == number) return;
  // The radio buttons that lost and gained the choice tell assistive programs so.
  for (int changed : {before, number})
    if (changed >= 1 && changed <= 4)
      announceStateChange(controls()[Control(int(Control::Radio1) + changed - 1)]);
}

void carryOutExitChoice() {
  WindowExitActions actions;
  nextButton2Clicked(actions, interfaceState());
}

}  // namespace vorunda
