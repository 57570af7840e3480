// The exit page's changes and choices carried out on the windows and the system.
#include "ui/exit_page.h"

#include <windows.h>

#include "platform/clock.h"
#include "platform/task_scheduler.h"
#include "reports/rescan_reminder.h"
#include "ui/accessibility.h"
#include "ui/exit_page_model.h"
#include "ui/keyboard_focus.h"
#include "ui/open_redirect_link.h"
#include "scan_thread/scan_thread.h"
#include "ui/program_context.h"
#include "ui/window_pages.h"

namespace vorunda {
namespace {

// Passed to the page model, which hides or shows RedWarningPanel only when this count is above 0.
uint32_t detectionCount(const ProgramContext& context) {
  return context.results->progress.counters.detectionCount.load();
}

// The exit choices carried out on the system: links through OpenRedirectLink, a pause that blocks
// this thread with Sleep, the reminder through the system task scheduler, and WM_CLOSE sent to the
// main window, so the close is handled before the call returns.
class WindowExitActions final : public ExitActions {
 public:
  explicit WindowExitActions(ProgramContext& context) : context_(context) {}
  void openLink(LinkKind kind) override { OpenRedirectLink(context_, kind); }
  void wait(uint32_t milliseconds) override { Sleep(milliseconds); }
  void scheduleReminder() override {
    scheduleRescanReminder(systemTaskScheduler(), systemClock(), context_.strings.scanner.windowTitle);
  }
  void closeMainWindow() override { SendMessageW(context_.mainWindow, WM_CLOSE, 0, 0); }

 private:
  ProgramContext& context_;
};

}  // namespace

// Focus goes to the page start even when exitButtonClicked changed nothing because the window was
// not on the results page.
void openExitPage(ProgramContext& context) {
  WindowPageDriver driver(context);
  exitButtonClicked(driver, context.state, detectionCount(context));
  focusPageStart(context);
}

void backFromExitPage(ProgramContext& context) {
  WindowPageDriver driver(context);
  returnToResultsPage(driver, context.state, detectionCount(context));
  focusPageStart(context);
}

// before is read before the model overwrites exitChoice, so the button that lost the choice can
// still be named. Choosing the same number again returns before any announcement; the four radios
// are still invalidated. From 2 to 3, Radio2 and Radio3 are announced; a before of 0 is skipped by
// the 1-4 check. The mapping needs Radio1 to Radio4 to be consecutive in Control.
void chooseExit(ProgramContext& context, int number) {
  const int before = context.state.exitChoice;
  WindowPageDriver driver(context);
  vorunda::chooseExit(driver, context.state, number);
  if (before == number) return;
  // The radio buttons that lost and gained the choice tell assistive programs so.
  for (int changed : {before, number})
    if (changed >= 1 && changed <= 4)
      announceStateChange(context.controls[Control(int(Control::Radio1) + changed - 1)]);
}

// The choice is acted on only on the exit page; with no choice 1-4 nothing happens.
void carryOutExitChoice(ProgramContext& context) {
  WindowExitActions actions(context);
  nextButton2Clicked(actions, context.state);
}

}  // namespace vorunda
